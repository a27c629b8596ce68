#pragma once
// What a dataset tells the views that show it: data sources (and through them data-aware edits) and
// grid models. Rows are positions in the dataset's visible view (tree nodes under a collapsed parent
// are not in it). While a dataset's controls are disabled nothing is told; re-enabling tells a reset.

class TDataSet;
class TField;

namespace data {

class DataSetListener
{
public:
    virtual ~DataSetListener() = default;
    // Everything may have changed: opened, closed, reloaded, sorted, a node expanded or collapsed,
    // controls re-enabled. The fields may have changed too.
    virtual void RowsReset(TDataSet *) {}
    // The values of one row changed (a field set during an edit, a post, a cancel, a refreshed record).
    virtual void RowChanged(TDataSet *, int /*row*/) {}
    virtual void RowsInserted(TDataSet *, int /*first*/, int /*count*/) {}
    virtual void RowsRemoved(TDataSet *, int /*first*/, int /*count*/) {}
    // The cursor moved; -1 stands for no current row.
    virtual void CurrentRowMoved(TDataSet *, int /*oldRow*/, int /*newRow*/) {}
    // Inactive, browse, edit or insert changed, or whether the dataset accepts changes.
    virtual void StateChanged(TDataSet *) {}
    // One field of the current record got a new value (nullptr: the whole record).
    virtual void FieldChanged(TDataSet *, TField *) {}
    // Just before a post: controls write the text they hold into their fields.
    virtual void UpdateData(TDataSet *) {}
    // The dataset is being destroyed; drop every pointer to it.
    virtual void DataSetDestroyed(TDataSet *) {}
};

} // namespace data
