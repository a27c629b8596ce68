// The grid's text search over its dataset's records, tree ranges included.
#include "platform/data/TDataSet.h"
#include "platform/data/TField.h"
#include "platform/data/TMemTableEh.h"
#include "platform/gridpack/TBaseDBGridEh.h"
#include "platform/gridpack/TitleHeaderEh.h"

#include <QElapsedTimer>

#include <algorithm>

namespace {

using Slot = TDataSet::Slot;

// The records a search goes through, in order.
std::vector<Slot> SearchRange(TDataSet *ds, TMemTableEh *mt, TLocateTextTreeFindRangeEh range)
{
    // By default the range is the dataset's rows in row order.
    std::vector<Slot> view;
    for (int r = 0; r < ds->RecordCount(); ++r)
        view.push_back(ds->ViewSlot(r));
    // Without an active tree, or for expanded nodes only, just the rows in view are searched.
    if (!mt || !mt->TreeListActive() || range == lttInExpandedNodesEh)
        return view;
    const std::vector<Slot> all = mt->AllRecordsInTreeOrder();
    // With no current record to anchor a level or a subtree, every record in tree order is
    // searched, collapsed ones included.
    if (range == lttInAllNodesEh || !ds->HasCurrentRecord())
        return all;
    const Slot current = ds->CurrentSlot();
    std::vector<Slot> out;
    if (range == lttInCurrentLevelEh) {
        // The current level is every record whose TreeNodeParent equals the current record's, in
        // tree order.
        const std::optional<Slot> parent = mt->TreeNodeParent(current);
        for (Slot s : all)
            if (mt->TreeNodeParent(s) == parent)
                out.push_back(s);
        return out;
    }
    // The current node and everything below it.
    const auto it = std::find(all.begin(), all.end(), current);
    // A current record missing from the tree order makes a range of that one record.
    if (it == all.end())
        return {current};
    const int level = mt->TreeNodeLevel(current);
    out.push_back(current);
    // The subtree is the run right after the current record with a deeper level; it stops at the
    // first record at or above that level.
    for (auto next = it + 1; next != all.end() && mt->TreeNodeLevel(*next) > level; ++next)
        out.push_back(*next);
    return out;
}

bool Matches(const QString &value, const QString &text, TLocateTextMatchingEh matching, Qt::CaseSensitivity cs)
{
    switch (matching) {
    case ltmWholeEh: return value.compare(text, cs) == 0;
    case ltmFromBegingEh: return value.startsWith(text, cs);
    default: return value.contains(text, cs);
    }
}

} // namespace

bool TBaseDBGridEh::LocateText(TBaseDBGridEh *aGrid, const QString &FieldName, const QString &Text,
                               TLocateTextOptionsEh Options, TLocateTextDirectionEh Direction,
                               TLocateTextMatchingEh Matching, TLocateTextTreeFindRangeEh TreeFindRange, int TimeOut)
{
    // A null grid means this grid.
    TBaseDBGridEh *grid = aGrid ? aGrid : this;
    TDataSet *ds = grid->DataSet();
    if (!ds || !ds->Active() || ds->IsEmpty() || Text.isEmpty())
        return false;
    // The columns searched: every visible one in display order, or the one of the field.
    struct Target
    {
        TField *field;
        TColumnEh *column;
        int index;
    };
    std::vector<Target> targets;
    const QHeaderView *header = grid->TitleHeader();
    const TColumnsEh &cols = grid->Columns();
    // With no field name and no all-fields option, the selected column's field is searched.
    const QString wanted = FieldName.isEmpty() && !Options.Contains(ltoAllFieldsEh) && grid->SelectedColumn()
                               ? grid->SelectedColumn()->FieldName
                               : FieldName;
    for (int v = 0; v < cols.Count(); ++v) {
        // Columns are visited in display order when the title header exists, so the first matching
        // column on screen wins.
        const int c = header ? header->logicalIndex(v) : v;
        if (c < 0 || c >= cols.Count())
            continue;
        TColumnEh *col = cols[c];
        TField *field = col->FieldName.isEmpty() ? nullptr : ds->FindField(col->FieldName);
        if (!field)
            continue;
        // Several columns bound to the same field all become targets.
        if (Options.Contains(ltoAllFieldsEh) ? col->Visible : col->FieldName.compare(wanted, Qt::CaseInsensitive) == 0)
            targets.push_back({field, col, c});
    }
    if (targets.empty())
        return false;

    auto *mt = dynamic_cast<TMemTableEh *>(ds);
    const std::vector<Slot> range = SearchRange(ds, mt, TreeFindRange);
    const int n = int(range.size());
    int at = -1;
    if (ds->HasCurrentRecord()) {
        const auto it = std::find(range.begin(), range.end(), ds->CurrentSlot());
        if (it != range.end())
            at = int(it - range.begin());
    }
    // All starts at 0; Down starts after the current record, Up before it: n=10, at=4 gives 5
    // going down, 3 going up. With no current record in range, Down starts at 0 and Up at n-1.
    int i = Direction == ltdAllEh ? 0 : Direction == ltdDownEh ? at + 1 : (at < 0 ? n - 1 : at - 1);
    const int step = Direction == ltdUpEh ? -1 : 1;
    const Qt::CaseSensitivity cs = Options.Contains(ltoCaseInsensitiveEh) ? Qt::CaseInsensitive : Qt::CaseSensitive;
    QElapsedTimer clock;
    clock.start();
    for (; i >= 0 && i < n; i += step) {
        // The timeout is in milliseconds and is checked before each record; running out returns
        // false with the cursor unmoved.
        if (TimeOut > 0 && clock.elapsed() > TimeOut)
            return false;
        const Slot slot = range[size_t(i)];
        for (const Target &t : targets) {
            const QVariant value = ds->SlotValue(slot, t.field->Index());
            const QString fieldText = t.field->DisplayTextOf(value);
            const QString shown =
                Options.Contains(ltoMatchFormatEh) ? t.column->DisplayTextFor(value, fieldText) : fieldText;
            if (!Matches(shown, Text, Matching, cs))
                continue;
            // Reveal a record under collapsed nodes, then move there.
            if (mt && ds->RowOfSlot(slot) < 0) {
                const std::vector<Slot> chain = mt->TreeNodeChain(slot);
                for (size_t k = 0; k + 1 < chain.size(); ++k)
                    if (!mt->TreeNodeExpanded(chain[k]))
                        mt->SetTreeNodeExpanded(chain[k], true);
            }
            const int row = ds->RowOfSlot(slot);
            if (row < 0)
                return false;
            grid->SetSelectedIndex(t.index);
            grid->GotoRow(row);
            // The matched column becomes selected, and success means the grid really landed on the
            // row.
            return grid->Row() == row;
        }
    }
    return false;
}
