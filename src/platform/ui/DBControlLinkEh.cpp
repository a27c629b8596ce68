/*
 * Turns dataset notices into the link's three callbacks through a private listener handed to the
 * follower: row, state and field notices become OnDataChange, OnStateChange or OnUpdateData. A
 * change to the current row is passed on only while browsing and not writing, and a field change
 * is ignored while the link writes. Switching to another dataset reports both state and data.
 * Field, Active, HasRecord and CanEdit ask the dataset reached through the follower at the time of
 * the call.
 */
#include "platform/ui/DBControlLinkEh.h"

#include "platform/data/DataSetListener.h"
#include "platform/data/TDataSet.h"

struct DBControlLinkEh::Listener : data::DataSetListener
{
    explicit Listener(DBControlLinkEh *link) : link_(link) {}
    void Changed() const
    {
        if (link_->OnDataChange)
            link_->OnDataChange();
    }
    void RowsReset(TDataSet *) override
    {
        Changed();
        if (link_->OnStateChange)
            link_->OnStateChange();
    }
    void RowChanged(TDataSet *ds, int row) override
    {
        // While the record is edited, only a change of the control's own field concerns it
        // (FieldChanged): another edit writing its field must not wipe what this one holds.
        if (row == ds->CurrentRow() && !link_->writing_ && ds->State() == dsBrowse)
            Changed();
    }
    void RowsRemoved(TDataSet *, int, int) override { Changed(); }
    void RowsInserted(TDataSet *, int, int) override { Changed(); }
    void CurrentRowMoved(TDataSet *, int, int) override { Changed(); }
    void StateChanged(TDataSet *) override
    {
        if (link_->OnStateChange)
            link_->OnStateChange();
        Changed();
    }
    void FieldChanged(TDataSet *, TField *field) override
    {
        if (link_->writing_)
            return;
        if (!field || field == link_->Field())
            Changed();
    }
    void UpdateData(TDataSet *) override
    {
        if (link_->OnUpdateData)
            link_->OnUpdateData();
    }
    DBControlLinkEh *link_;
};

// listener_ is declared before follower_, so it already exists when the follower receives its
// pointer.
DBControlLinkEh::DBControlLinkEh()
    : listener_(std::make_unique<Listener>(this)),
      follower_(std::make_unique<DataSourceFollowerEh>(listener_.get(), [this] { DataSetChanged(); }))
{
}

// The callbacks are cleared before the follower goes, so a notice raised while it is destroyed
// calls none of them.
DBControlLinkEh::~DBControlLinkEh()
{
    OnDataChange = nullptr;
    OnStateChange = nullptr;
    OnUpdateData = nullptr;
    follower_.reset();
}

void DBControlLinkEh::DataSetChanged()
{
    if (OnStateChange)
        OnStateChange();
    listener_->Changed();
}

void DBControlLinkEh::SetDataField(const QString &name)
{
    fieldName_ = name;
    listener_->Changed();
}

TField *DBControlLinkEh::Field() const
{
    if (!Active() || fieldName_.isEmpty())
        return nullptr;
    return DataSet()->FindField(fieldName_);
}

bool DBControlLinkEh::Active() const
{
    return DataSet() && DataSet()->Active();
}

bool DBControlLinkEh::HasRecord() const
{
    return Active() && (DataSet()->HasCurrentRecord() || DataSet()->State() == dsInsert);
}

bool DBControlLinkEh::CanEdit() const
{
    TField *f = Field();
    // Field() is null when the link is inactive, so DataSet() is non-null past this check.
    if (!f || f->ReadOnly() || !DataSet()->CanModify())
        return false;
    return DataSet()->State() == dsEdit || DataSet()->State() == dsInsert;
}
