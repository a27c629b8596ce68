#include "platform/gridpack/GridDataLinkEh.h"

#include "platform/data/DataSetListener.h"
#include "platform/data/Decimal.h"
#include "platform/data/FieldValue.h"
#include "platform/data/TDataSet.h"
#include "platform/data/TDataSource.h"
#include "platform/data/TMemTableEh.h"
#include "platform/gridpack/DisplayFormatEh.h"

// Forwards the data source's dataset notifications to the grid as signals.
struct GridDataLinkEh::Listener : data::DataSetListener, data::DataSourceListener {
    explicit Listener(GridDataLinkEh *link) : link_(link) {}
    using data::DataSetListener::StateChanged;
    using data::DataSetListener::UpdateData;
    using data::DataSourceListener::StateChanged;
    using data::DataSourceListener::UpdateData;
    void RowsReset(TDataSet *) override { link_->CheckActive(); emit link_->DataReset(); }
    void RowChanged(TDataSet *, int row) override { emit link_->RowChanged(row); }
    void RowsInserted(TDataSet *, int, int) override { emit link_->DataReset(); }
    void RowsRemoved(TDataSet *, int, int) override { emit link_->DataReset(); }
    void CurrentRowMoved(TDataSet *, int, int newRow) override { emit link_->CurrentChanged(newRow); }
    void StateChanged(TDataSet *) override { link_->CheckActive(); emit link_->StateChanged(); }
    void DataSetDestroyed(TDataSet *) override
    {
        link_->dataSet_ = nullptr;
        link_->CheckActive(true);
    }
    void DataSetChanged(TDataSource *) override { link_->Reattach(); }
    GridDataLinkEh *link_;
};

GridDataLinkEh::GridDataLinkEh(QObject *parent) : QObject(parent), listener_(new Listener(this)) {}

GridDataLinkEh::~GridDataLinkEh()
{
    blockSignals(true); // whoever listens may be half gone already
    Detach();
    if (source_)
        source_->RemoveListener(listener_);
    delete listener_;
}

void GridDataLinkEh::SetDataSource(TDataSource *source)
{
    if (source == source_)
        return;
    Detach();
    if (source_)
        source_->RemoveListener(listener_);
    source_ = source;
    if (source_)
        source_->AddListener(listener_);
    Attach();
}

void GridDataLinkEh::Reattach()
{
    Detach();
    Attach();
}

void GridDataLinkEh::Attach()
{
    dataSet_ = source_ ? source_->DataSet() : nullptr;
    if (dataSet_)
        dataSet_->AddListener(listener_);
    CheckActive(true);
}

void GridDataLinkEh::Detach()
{
    if (dataSet_)
        dataSet_->RemoveListener(listener_);
    dataSet_ = nullptr;
    CheckActive(true);
}

void GridDataLinkEh::CheckActive(bool force)
{
    const bool now = Active();
    if (now != active_ || force) {
        const bool changed = now != active_;
        active_ = now;
        if (changed || force)
            emit ActiveChanged(now);
    }
}

TDataSet *GridDataLinkEh::DataSet() const
{
    return dataSet_;
}

TMemTableEh *GridDataLinkEh::MemTable() const
{
    return dynamic_cast<TMemTableEh *>(dataSet_);
}

bool GridDataLinkEh::Active() const
{
    return dataSet_ && dataSet_->Active();
}

bool GridDataLinkEh::InEdit() const
{
    return Active() && (dataSet_->State() == dsEdit || dataSet_->State() == dsInsert);
}

int GridDataLinkEh::RowCount() const
{
    return Active() ? dataSet_->ViewRowCount() : 0;
}

int GridDataLinkEh::CurrentRow() const
{
    return Active() ? dataSet_->CurrentRow() : -1;
}

void GridDataLinkEh::SetCurrentRow(int row)
{
    if (!Active() || row < 0 || row >= RowCount() || row == CurrentRow())
        return;
    try {
        dataSet_->SetRecNo(row + 1);
    } catch (const std::exception &e) {
        // A record that cannot leave its edit keeps the cursor; the grid shows it where it is.
        ReportError(e);
    }
}

TField *GridDataLinkEh::FindField(const QString &name) const
{
    return dataSet_ ? dataSet_->FindField(name) : nullptr;
}

QStringList GridDataLinkEh::VisibleFieldNames() const
{
    QStringList names;
    for (int i = 0; dataSet_ && i < dataSet_->FieldCount(); ++i)
        if (dataSet_->Fields(i)->Visible())
            names.append(dataSet_->Fields(i)->FieldName());
    return names;
}

QString GridDataLinkEh::FieldLabel(const QString &fieldName) const
{
    TField *f = FindField(fieldName);
    return f ? f->DisplayLabel() : fieldName;
}

bool GridDataLinkEh::IsNumericField(const QString &fieldName) const
{
    TField *f = FindField(fieldName);
    if (!f)
        return false;
    switch (f->DataType()) {
    case ftInteger: case ftLargeint: case ftFloat: case ftBCD:
        return true;
    default:
        return false;
    }
}

QVariant GridDataLinkEh::Value(int row, const QString &fieldName) const
{
    TField *f = FindField(fieldName);
    if (!f || row < 0 || row >= RowCount())
        return {};
    return dataSet_->ViewValue(row, f->Index());
}

QString GridDataLinkEh::DisplayText(int row, const QString &fieldName) const
{
    TField *f = FindField(fieldName);
    if (!f || row < 0 || row >= RowCount())
        return {};
    const QVariant v = dataSet_->ViewValue(row, f->Index());
    if (!f->DisplayFormat().isEmpty())
        return gridpack::FormatValue(f->DisplayFormat(), v);
    return data::ValueToText(f->DataType(), v);
}

bool GridDataLinkEh::TreeActive() const
{
    TMemTableEh *mt = MemTable();
    return mt && mt->TreeListActive();
}

int GridDataLinkEh::TreeLevel(int row) const
{
    return TreeActive() && row >= 0 && row < RowCount() ? std::max(0, MemTable()->TreeNodeLevel(dataSet_->ViewSlot(row)) - 1) : 0;
}

bool GridDataLinkEh::HasChildren(int row) const
{
    return TreeActive() && row >= 0 && row < RowCount() && MemTable()->TreeNodeHasChildren(dataSet_->ViewSlot(row));
}

bool GridDataLinkEh::Expanded(int row) const
{
    return TreeActive() && row >= 0 && row < RowCount() && MemTable()->TreeNodeExpanded(dataSet_->ViewSlot(row));
}

void GridDataLinkEh::SetExpanded(int row, bool expanded)
{
    if (!TreeActive() || row < 0 || row >= RowCount())
        return;
    try {
        MemTable()->SetTreeNodeExpanded(dataSet_->ViewSlot(row), expanded);
    } catch (const std::exception &e) {
        ReportError(e);
    }
}

QVariant GridDataLinkEh::Sum(const QString &fieldName) const
{
    TField *f = FindField(fieldName);
    if (!f || !Active())
        return {};
    // Decimals add up exactly; other numbers as doubles.
    data::Decimal exact;
    double inexact = 0;
    bool allDecimal = true;
    for (int r = 0; r < RowCount(); ++r) {
        const QVariant v = dataSet_->ViewValue(r, f->Index());
        if (data::IsNullValue(v))
            continue;
        if (const auto d = data::DecimalFromVariant(v))
            exact += *d;
        else
            allDecimal = false;
        inexact += v.toDouble();
    }
    return allDecimal ? data::DecimalVariant(exact) : QVariant(inexact);
}

void GridDataLinkEh::SortBy(const QList<QPair<QString, bool>> &order)
{
    TMemTableEh *mt = MemTable();
    if (!mt || !Active())
        return;
    QStringList parts;
    for (const auto &o : order)
        parts.append(o.first + (o.second ? QStringLiteral(" ASC") : QStringLiteral(" DESC")));
    try {
        mt->SetSortOrder(parts.join(QStringLiteral(", ")));
    } catch (const std::exception &e) {
        ReportError(e);
    }
}

void GridDataLinkEh::ReportError(const std::exception &e) const
{
    if (OnDataError)
        OnDataError(e);
    else
        qWarning("grid: %s", e.what());
}
