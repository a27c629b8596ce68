/*
 * Keeps the grid's record-selection settings and turns the current selection into key values.
 * VisitSelection moves the grid's dataset onto each selected record. SelCount, SelValue and
 * RunSelectedEvents do their walks inside a SelectionBracket, which holds updates and returns to
 * the starting record. SelValue collects each record's key and up to three order values into
 * RSelData, sorts them, lists the keys as text and may hand them to RunSelectedEvents. That method
 * locates each key again and calls the handler on its record.
 */
#include "grid/DBGridEhSelectOptions.h"

#include "grid/DBGridEh.h"
#include "platform/data/FieldValue.h"
#include "platform/data/TDataSet.h"

#include <algorithm>
#include <vector>

TDBGridEhSelectOptions::TDBGridEhSelectOptions(TCustomDBGridEh *aGrid) : FGrid(aGrid) {}

// Copies every setting but keeps FGrid, so the target stays tied to its own grid.
TDBGridEhSelectOptions &TDBGridEhSelectOptions::operator=(const TDBGridEhSelectOptions &other)
{
    if (this == &other)
        return *this;
    FFieldName = other.FFieldName;
    FFieldKey = other.FFieldKey;
    FShowMenu = other.FShowMenu;
    FAutoSelect = other.FAutoSelect;
    FAutoCancel = other.FAutoCancel;
    FMultiSelCtrl = other.FMultiSelCtrl;
    FSingleSupport = other.FSingleSupport;
    FSelectAllAllow = other.FSelectAllAllow;
    FSelectAllLimit = other.FSelectAllLimit;
    return *this;
}

TDataSource *TDBGridEhSelectOptions::GetDataSource() const
{
    return FGrid ? FGrid->DataSource() : nullptr;
}

// Clicks do nothing here, and KeyEvent answers false, meaning the key was not used.
void TDBGridEhSelectOptions::CellClick(const TGridCellHitEh &) {}

bool TDBGridEhSelectOptions::KeyEvent(QKeyEvent *)
{
    return false;
}

namespace {

// Batch work over the grid's dataset: the grid's update lock, the dataset's control
// notification stopped and the record position saved; undone in reverse order.
class SelectionBracket
{
public:
    // Sets up in the order updates, controls, bookmark; the destructor returns to the bookmark
    // while controls are still off, then re-enables them and ends the update.
    explicit SelectionBracket(TCustomDBGridEh *grid, bool lock = true) : grid_(grid), ds_(grid->DataSet()), lock_(lock)
    {
        if (lock_)
            grid_->BeginUpdate();
        ds_->DisableControls();
        mark_ = ds_->GetBookmark();
    }
    ~SelectionBracket()
    {
        try {
            if (!mark_.IsEmpty() && ds_->BookmarkValid(mark_))
                ds_->GotoBookmark(mark_);
        } catch (...) {
            // The record went away meanwhile: stay where the work ended.
        }
        ds_->EnableControls();
        if (lock_)
            grid_->EndUpdate();
    }
    SelectionBracket(const SelectionBracket &) = delete;
    SelectionBracket &operator=(const SelectionBracket &) = delete;

private:
    TCustomDBGridEh *grid_;
    TDataSet *ds_;
    bool lock_;
    TBookmark mark_;
};

// The value comparison of the sort of selected values: Null first, then by value; values
// that are neither equal nor ordered compare equal, so the order stays a strict weak order.
int CompareVariant(const QVariant &x, const QVariant &y, bool desc)
{
    // Nulls come before any value, and desc flips the whole result: x Null with y 5 gives -1, or 1
    // with desc, so nulls end up last.
    const bool xn = data::IsNullValue(x), yn = data::IsNullValue(y);
    int c = 0;
    if (xn || yn) {
        c = xn == yn ? 0 : xn ? -1 : 1;
    } else {
        const QPartialOrdering o = QVariant::compare(x, y);
        c = o == QPartialOrdering::Less ? -1 : o == QPartialOrdering::Greater ? 1 : 0;
    }
    return desc ? -c : c;
}

int CompareItems(const RSelData &a, const RSelData &b)
{
    // Run flags and directions are read from a only, since every item of one SelValue call carries
    // the same ones. A later key is compared only while all earlier keys are in use and tie, so an
    // empty Order1 makes every pair equal.
    if (!a.OrderRun1)
        return 0;
    int c = CompareVariant(a.OrderDat1, b.OrderDat1, a.OrderDESC1);
    if (c != 0 || !a.OrderRun2)
        return c;
    c = CompareVariant(a.OrderDat2, b.OrderDat2, a.OrderDESC2);
    if (c == 0 && a.OrderRun3)
        c = CompareVariant(a.OrderDat3, b.OrderDat3, a.OrderDESC3);
    return c;
}

} // namespace

bool TDBGridEhSelectOptions::VisitSelection(const std::function<bool()> &visit)
{
    TDataSet *ds = FGrid->DataSet();
    switch (FGrid->SelectionType()) {
    case gstRecordBookmarks:
        for (int row : FGrid->SelectedRows()) {
            // Selected rows are 0-based and may point past the data. Rows out of range are
            // skipped, and SetRecNo is 1-based, so row 0 becomes record 1.
            if (row < 0 || row >= ds->RecordCount())
                continue;
            ds->SetRecNo(row + 1);
            if (!visit())
                break;
        }
        // True even when the visitor stopped early; other selection types visit nothing and give
        // false.
        return true;
    default: return false;
    }
}

int TDBGridEhSelectOptions::SelCount()
{
    TDataSet *ds = FGrid->DataSet();
    if (!ds || !ds->Active() || ds->IsEmpty())
        return 0;
    // With no selection, the current record counts as one.
    if (FGrid->SelectionType() == gstNon)
        return 1;
    if (FGrid->SelectionType() == gstRecordBookmarks)
        return int(FGrid->SelectedRows().size());
    int count = 0;
    SelectionBracket bracket(FGrid);
    VisitSelection([&] {
        ++count;
        return true;
    });
    return count;
}

bool TDBGridEhSelectOptions::SelValue(const QString &KeyFieldName, QStringList *Values, bool RunEvent,
                                      const QString &Order1, bool DESC1, const QString &Order2, bool DESC2,
                                      const QString &Order3, bool DESC3,
                                      const std::function<void(TDataSet *)> &onSelected)
{
    TDataSet *ds = FGrid->DataSet();
    if (!ds || !ds->Active() || ds->IsEmpty())
        return false;
    std::vector<RSelData> items;
    const QString orders[3] = {Order1, Order2, Order3};
    const bool descs[3] = {DESC1, DESC2, DESC3};
    auto take = [&] {
        RSelData item;
        item.KeyData = ds->FieldByName(KeyFieldName)->Value();
        QVariant *dats[3] = {&item.OrderDat1, &item.OrderDat2, &item.OrderDat3};
        bool *runs[3] = {&item.OrderRun1, &item.OrderRun2, &item.OrderRun3};
        bool *descOut[3] = {&item.OrderDESC1, &item.OrderDESC2, &item.OrderDESC3};
        for (int n = 0; n < 3; ++n) {
            *runs[n] = !orders[n].isEmpty();
            *descOut[n] = descs[n];
            if (const TField *f = orders[n].isEmpty() ? nullptr : ds->FindField(orders[n]))
                *dats[n] = f->Value();
        }
        items.push_back(item);
        return true;
    };
    bool result = false;
    // With no selection only the current record is taken, and result stays false unless the
    // handler run sets it. The bracket closes with the else block, so the dataset is back on its
    // start record before sorting.
    if (FGrid->SelectionType() == gstNon) {
        take();
    } else {
        SelectionBracket bracket(FGrid);
        VisitSelection(take);
        result = !items.empty();
    }
    // std::sort may reorder items that compare equal.
    if (!Order1.isEmpty() || !Order2.isEmpty() || !Order3.isEmpty())
        std::sort(items.begin(), items.end(),
                  [](const RSelData &a, const RSelData &b) { return CompareItems(a, b) < 0; });
    if (Values) {
        // Keys become text according to the key field's type; Values is emptied first even when
        // nothing was taken.
        const TFieldType type = ds->FieldByName(KeyFieldName)->DataType();
        Values->clear();
        for (const RSelData &item : items)
            Values->append(data::ValueToText(type, item.KeyData));
    }
    if (RunEvent && !items.empty())
        result = RunSelectedEvents(KeyFieldName, items, onSelected);
    return result;
}

bool TDBGridEhSelectOptions::RunSelectedEvents(const QString &KeyFieldName, std::vector<RSelData> &items,
                                               const std::function<void(TDataSet *)> &onSelected)
{
    if (items.empty() || !onSelected)
        return false;
    TDataSet *ds = FGrid->DataSet();
    SelectionBracket bracket(FGrid);
    for (const RSelData &item : items) {
        // The first key that Locate cannot find ends the run with false; handlers already called
        // stay done, and the bracket still restores the position.
        if (!ds->Locate(KeyFieldName, item.KeyData))
            return false;
        onSelected(ds);
    }
    return true;
}
