#pragma once
// Follows a data source: hands the notifications of the dataset it points at to a listener,
// moves along when the source is pointed at another dataset, and lets go of a dataset or a
// source that is destroyed. Data-aware controls and the grid see their data through one of these.
#include "platform/data/DataSetListener.h"
#include "platform/data/TDataSource.h"

#include <functional>

class DataSourceFollowerEh : private data::DataSetListener, private data::DataSourceListener
{
public:
    // target gets every notification of the followed dataset; onDataSetChanged runs after the
    // followed dataset changed (another one, none, or the old one destroyed).
    DataSourceFollowerEh(data::DataSetListener *target, std::function<void()> onDataSetChanged);
    ~DataSourceFollowerEh() override;
    DataSourceFollowerEh(const DataSourceFollowerEh &) = delete;
    DataSourceFollowerEh &operator=(const DataSourceFollowerEh &) = delete;

    void SetDataSource(TDataSource *source);
    TDataSource *DataSource() const { return source_; }
    TDataSet *DataSet() const { return dataSet_; }

private:
    using data::DataSetListener::StateChanged;
    using data::DataSetListener::UpdateData;
    using data::DataSourceListener::StateChanged;
    using data::DataSourceListener::UpdateData;
    void RowsReset(TDataSet *ds) override { target_->RowsReset(ds); }
    void RowChanged(TDataSet *ds, int row) override { target_->RowChanged(ds, row); }
    void RowsInserted(TDataSet *ds, int first, int count) override { target_->RowsInserted(ds, first, count); }
    void RowsRemoved(TDataSet *ds, int first, int count) override { target_->RowsRemoved(ds, first, count); }
    void CurrentRowMoved(TDataSet *ds, int oldRow, int newRow) override
    {
        target_->CurrentRowMoved(ds, oldRow, newRow);
    }
    void StateChanged(TDataSet *ds) override { target_->StateChanged(ds); }
    void FieldChanged(TDataSet *ds, TField *field) override { target_->FieldChanged(ds, field); }
    void UpdateData(TDataSet *ds) override { target_->UpdateData(ds); }
    void DataSetDestroyed(TDataSet *ds) override;
    void DataSetChanged(TDataSource *) override;
    void DataSourceDestroyed(TDataSource *source) override;
    void Attach();
    void Detach();

    data::DataSetListener *target_;
    std::function<void()> onDataSetChanged_;
    TDataSource *source_ = nullptr;
    TDataSet *dataSet_ = nullptr;
};
