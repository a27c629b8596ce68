/*
 * Links the grid to a dataset. The follower tracks a data source's dataset and passes its
 * notifications to the Listener, which turns them into the link's signals. CheckActive keeps a
 * cached active flag and emits ActiveChanged when it changes. Row queries are bounded by RowCount
 * and give empty, zero or -1 results while inactive. Tree queries go through the memory table by
 * view slot. Dataset errors the grid runs into are caught and passed to ReportError.
 */
#include "platform/gridpack/GridDataLinkEh.h"

#include "platform/data/DataErrors.h"

#include "platform/data/DataSetListener.h"
#include "platform/data/Decimal.h"
#include "platform/data/FieldValue.h"
#include "platform/data/TDataSet.h"
#include "platform/data/TDataSource.h"
#include "platform/data/TMemTableEh.h"
#include "platform/ui/DataSourceFollowerEh.h"

#include <vector>

// Turns the followed dataset's notifications into the grid's signals.
struct GridDataLinkEh::Listener : data::DataSetListener
{
    // RowsReset and StateChanged check the active flag first, so ActiveChanged comes before their
    // own signal. Inserts and removals are reported as a full reset.
    explicit Listener(GridDataLinkEh *link) : link_(link) {}
    void RowsReset(TDataSet *) override
    {
        link_->CheckActive();
        emit link_->DataReset();
    }
    void RowChanged(TDataSet *, int row) override { emit link_->RowChanged(row); }
    void RowsInserted(TDataSet *, int, int) override { emit link_->DataReset(); }
    void RowsRemoved(TDataSet *, int, int) override { emit link_->DataReset(); }
    void CurrentRowMoved(TDataSet *, int, int newRow) override { emit link_->CurrentChanged(newRow); }
    void StateChanged(TDataSet *) override
    {
        link_->CheckActive();
        emit link_->StateChanged();
    }
    GridDataLinkEh *link_;
};

// listener_ is declared before follower_ and so is built first, which the follower needs because
// it is given listener_.get(). The follower's callback forces ActiveChanged even when the flag has
// not changed.
GridDataLinkEh::GridDataLinkEh(QObject *parent)
    : QObject(parent), listener_(std::make_unique<Listener>(this)),
      follower_(std::make_unique<DataSourceFollowerEh>(listener_.get(), [this] { CheckActive(true); }))
{
}

GridDataLinkEh::~GridDataLinkEh()
{
    // The follower is destroyed first, with signals blocked, while the listener it was given is
    // still alive.
    blockSignals(true); // whoever listens may be half gone already
    follower_.reset();
}

void GridDataLinkEh::SetDataSource(TDataSource *source)
{
    follower_->SetDataSource(source);
}

TDataSource *GridDataLinkEh::DataSource() const
{
    return follower_->DataSource();
}

// Emits only when the active state differs from the cached one, unless force is set.
void GridDataLinkEh::CheckActive(bool force)
{
    const bool now = Active();
    if (now != active_ || force) {
        active_ = now;
        emit ActiveChanged(now);
    }
}

TDataSet *GridDataLinkEh::DataSet() const
{
    return follower_->DataSet();
}

TMemTableEh *GridDataLinkEh::MemTable() const
{
    return dynamic_cast<TMemTableEh *>(DataSet());
}

bool GridDataLinkEh::Active() const
{
    return DataSet() && DataSet()->Active();
}

bool GridDataLinkEh::InEdit() const
{
    return Active() && (DataSet()->State() == dsEdit || DataSet()->State() == dsInsert);
}

int GridDataLinkEh::RowCount() const
{
    return Active() ? DataSet()->ViewRowCount() : 0;
}

int GridDataLinkEh::CurrentRow() const
{
    return Active() ? DataSet()->CurrentRow() : -1;
}

// Rows are 0-based and record numbers 1-based: row 4 moves to record 5. Moving to the current row
// or out of range does nothing.
void GridDataLinkEh::SetCurrentRow(int row)
{
    if (!Active() || row < 0 || row >= RowCount() || row == CurrentRow())
        return;
    try {
        DataSet()->SetRecNo(row + 1);
    } catch (const std::exception &e) {
        // A record that cannot leave its edit keeps the cursor; the grid shows it where it is.
        ReportError(e);
    }
}

TField *GridDataLinkEh::FindField(const QString &name) const
{
    return DataSet() ? DataSet()->FindField(name) : nullptr;
}

QStringList GridDataLinkEh::VisibleFieldNames() const
{
    QStringList names;
    // The condition checks DataSet() on each pass, so with no dataset the list is empty.
    for (int i = 0; DataSet() && i < DataSet()->FieldCount(); ++i)
        if (DataSet()->Fields(i)->Visible())
            names.append(DataSet()->Fields(i)->FieldName());
    return names;
}

QString GridDataLinkEh::FieldLabel(const QString &fieldName) const
{
    TField *f = FindField(fieldName);
    // Without such a field, the name itself serves as the label.
    return f ? f->DisplayLabel() : fieldName;
}

bool GridDataLinkEh::IsNumericField(const QString &fieldName) const
{
    TField *f = FindField(fieldName);
    if (!f)
        return false;
    // Only these four field types count as numeric.
    switch (f->DataType()) {
    case ftInteger:
    case ftLargeint:
    case ftFloat:
    case ftBCD: return true;
    default: return false;
    }
}

QVariant GridDataLinkEh::Value(int row, const QString &fieldName) const
{
    TField *f = FindField(fieldName);
    if (!f || row < 0 || row >= RowCount())
        return {};
    return DataSet()->ViewValue(row, f->Index());
}

QString GridDataLinkEh::DisplayText(int row, const QString &fieldName) const
{
    TField *f = FindField(fieldName);
    if (!f || row < 0 || row >= RowCount())
        return {};
    return f->DisplayTextOf(DataSet()->ViewValue(row, f->Index()));
}

bool GridDataLinkEh::TreeActive() const
{
    TMemTableEh *mt = MemTable();
    return mt && mt->TreeListActive();
}

int GridDataLinkEh::TreeLevel(int row) const
{
    // The memory table's node levels start at 1, so one is taken off and the result is clamped at
    // 0: a top-level node at level 1 gives 0.
    return TreeActive() && row >= 0 && row < RowCount()
               ? std::max(0, MemTable()->TreeNodeLevel(DataSet()->ViewSlot(row)) - 1)
               : 0;
}

bool GridDataLinkEh::HasChildren(int row) const
{
    return TreeActive() && row >= 0 && row < RowCount() && MemTable()->TreeNodeHasChildren(DataSet()->ViewSlot(row));
}

bool GridDataLinkEh::Expanded(int row) const
{
    return TreeActive() && row >= 0 && row < RowCount() && MemTable()->TreeNodeExpanded(DataSet()->ViewSlot(row));
}

void GridDataLinkEh::SetExpanded(int row, bool expanded)
{
    if (!TreeActive() || row < 0 || row >= RowCount())
        return;
    try {
        MemTable()->SetTreeNodeExpanded(DataSet()->ViewSlot(row), expanded);
    } catch (const std::exception &e) {
        ReportError(e);
    }
}

namespace {

// One field's running sum: decimals add up exactly; other numbers, and decimals beyond the
// figures' own range, as doubles (a sum beyond that range is still a sum).
struct FieldSum
{
    // inexact is always kept, so when the exact sum is given up no recount is needed. After a
    // value that is no decimal, or a decimal sum that throws EDatabaseError, allDecimal stays
    // false and Result returns the double. For example, 1.10 and 2.20 give an exact 3.30; a
    // following double 0.5 gives 3.8 as a double.
    int fieldIndex = -1;
    data::Decimal exact;
    double inexact = 0;
    bool allDecimal = true;

    void Add(const QVariant &v)
    {
        if (data::IsNullValue(v))
            return;
        // Once the sum is no longer exact, values are not converted to decimals any more.
        const auto d = allDecimal ? data::DecimalFromVariant(v) : std::nullopt;
        try {
            if (d)
                exact += *d;
        } catch (const EDatabaseError &) {
            allDecimal = false;
        }
        if (!d)
            allDecimal = false;
        // The decimal's own double, as the variant's conversion gives, without its look-up.
        inexact += d ? d->ToDouble() : v.toDouble();
    }
    QVariant Result() const { return allDecimal ? data::DecimalVariant(exact) : QVariant(inexact); }
};

} // namespace

QList<QVariant> GridDataLinkEh::Sums(const QStringList &fieldNames) const
{
    // Every position starts as an invalid variant. Names that are not fields keep it, and resultOf
    // maps each sum back to its name's position.
    QList<QVariant> results(fieldNames.size());
    if (!Active())
        return results;
    std::vector<FieldSum> sums;
    std::vector<qsizetype> resultOf;
    for (qsizetype i = 0; i < fieldNames.size(); ++i) {
        if (TField *f = FindField(fieldNames[i])) {
            sums.push_back(FieldSum{.fieldIndex = f->Index(), .exact = {}});
            resultOf.push_back(i);
        }
    }
    if (sums.empty())
        return results;
    // A sum is over every record: the rows below a collapsed tree node are folded away, not gone.
    std::vector<TDataSet::Slot> folded;
    // A slot counts as folded when it is in the tree but not among the shown rows. With node A
    // collapsed over B and C, only A is shown, so B and C are folded.
    if (TMemTableEh *mt = MemTable(); mt && mt->TreeList().Active) {
        std::vector<bool> shown;
        for (int r = 0; r < RowCount(); ++r) {
            const TDataSet::Slot slot = DataSet()->ViewSlot(r);
            if (slot >= shown.size())
                shown.resize(size_t(slot) + 1);
            shown[slot] = true;
        }
        for (const TDataSet::Slot slot : mt->AllRecordsInTreeOrder())
            if (slot >= shown.size() || !shown[slot])
                folded.push_back(slot);
    }
    // The records are listed once for all fields: the shown rows first, then the folded ones in
    // tree order. Each field is added up on its own, as the values of one field lie together.
    const int shownRows = RowCount();
    for (FieldSum &s : sums) {
        for (int r = 0; r < shownRows; ++r)
            s.Add(DataSet()->ViewValue(r, s.fieldIndex));
        for (const TDataSet::Slot slot : folded)
            s.Add(DataSet()->SlotValue(slot, s.fieldIndex));
    }
    for (size_t i = 0; i < sums.size(); ++i)
        results[resultOf[i]] = sums[i].Result();
    return results;
}

// Builds an order string such as "Name DESC, Qty ASC". An empty list gives an empty string. Errors
// raised by the memory table go to ReportError.
void GridDataLinkEh::SortBy(const QList<QPair<QString, bool>> &order)
{
    TMemTableEh *mt = MemTable();
    if (!mt || !Active())
        return;
    QStringList parts;
    for (const auto &o : order)
        parts.append(o.first + (o.second ? QStringLiteral(" DESC") : QStringLiteral(" ASC")));
    try {
        mt->SetSortOrder(parts.join(QStringLiteral(", ")));
    } catch (const std::exception &e) {
        ReportError(e);
    }
}

void GridDataLinkEh::ReportError(const std::exception &e) const
{
    // With no handler set, the error is only written to the log as a warning.
    if (OnDataError)
        OnDataError(e);
    else
        qWarning("grid: %s", e.what());
}
