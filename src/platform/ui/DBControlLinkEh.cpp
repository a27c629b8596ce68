#include "platform/ui/DBControlLinkEh.h"

#include "platform/data/DataSetListener.h"
#include "platform/data/TDataSet.h"
#include "platform/data/TDataSource.h"

struct DBControlLinkEh::Listener : data::DataSetListener, data::DataSourceListener {
    explicit Listener(DBControlLinkEh *link) : link_(link) {}
    using data::DataSetListener::StateChanged;
    using data::DataSetListener::UpdateData;
    using data::DataSourceListener::StateChanged;
    using data::DataSourceListener::UpdateData;
    void Changed() const
    {
        if (link_->OnDataChange)
            link_->OnDataChange();
    }
    void RowsReset(TDataSet *) override { Changed(); if (link_->OnStateChange) link_->OnStateChange(); }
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
    void DataSetChanged(TDataSource *) override
    {
        link_->Detach();
        link_->Attach();
    }
    DBControlLinkEh *link_;
};

DBControlLinkEh::DBControlLinkEh() : listener_(new Listener(this)) {}

DBControlLinkEh::~DBControlLinkEh()
{
    Detach();
    if (source_)
        source_->RemoveListener(listener_);
    delete listener_;
}

void DBControlLinkEh::SetDataSource(TDataSource *source)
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

void DBControlLinkEh::SetDataField(const QString &name)
{
    fieldName_ = name;
    listener_->Changed();
}

void DBControlLinkEh::Attach()
{
    dataSet_ = source_ ? source_->DataSet() : nullptr;
    if (dataSet_)
        dataSet_->AddListener(listener_);
    if (OnStateChange)
        OnStateChange();
    listener_->Changed();
}

void DBControlLinkEh::Detach()
{
    if (dataSet_)
        dataSet_->RemoveListener(listener_);
    dataSet_ = nullptr;
}

TField *DBControlLinkEh::Field() const
{
    if (!Active() || fieldName_.isEmpty())
        return nullptr;
    return dataSet_->FindField(fieldName_);
}

bool DBControlLinkEh::Active() const
{
    return dataSet_ && dataSet_->Active();
}

bool DBControlLinkEh::HasRecord() const
{
    return Active() && (dataSet_->HasCurrentRecord() || dataSet_->State() == dsInsert);
}

bool DBControlLinkEh::CanEdit() const
{
    TField *f = Field();
    if (!f || f->ReadOnly() || !dataSet_->CanModify())
        return false;
    return dataSet_->State() == dsEdit || dataSet_->State() == dsInsert;
}
