#pragma once
// The link between a dataset and the controls that show it. Forms bind their state-change handler here
// (to enable their actions) and data-aware edits listen here for record changes and are asked, before
// a post, to write what the member typed into their fields.

#include "platform/data/DataSetListener.h"
#include "platform/data/TDataSet.h"

#include <QString>

#include <functional>
#include <vector>

class TDataSource;

namespace data {

class DataSourceListener
{
public:
    virtual ~DataSourceListener() = default;
    virtual void StateChanged(TDataSource *) {}
    // field: the one field that changed, or nullptr for the record or the whole dataset.
    virtual void DataChanged(TDataSource *, TField * /*field*/) {}
    virtual void UpdateData(TDataSource *) {}
    // The data source now points at another dataset (or none).
    virtual void DataSetChanged(TDataSource *) {}
    // The data source is going away; whoever still points at it must let go.
    virtual void DataSourceDestroyed(TDataSource *) {}
};

} // namespace data

class TDataSource : private data::DataSetListener
{
public:
    explicit TDataSource(const QString &name = {});
    ~TDataSource() override;
    TDataSource(const TDataSource &) = delete;
    TDataSource &operator=(const TDataSource &) = delete;

    const QString &Name() const { return name_; }
    TDataSet *DataSet() const { return dataSet_; }
    void SetDataSet(TDataSet *dataSet);
    // The dataset's state; inactive without a dataset.
    TDataSetState State() const { return dataSet_ ? dataSet_->State() : dsInactive; }

    std::function<void(TDataSource *)> OnStateChange;
    std::function<void(TDataSource *, TField *)> OnDataChange;
    std::function<void(TDataSource *)> OnUpdateData;

    void AddListener(data::DataSourceListener *listener);
    void RemoveListener(data::DataSourceListener *listener);

private:
    void RowsReset(TDataSet *) override;
    void RowChanged(TDataSet *, int) override {}
    void RowsInserted(TDataSet *, int, int) override {}
    void RowsRemoved(TDataSet *, int, int) override {}
    void CurrentRowMoved(TDataSet *, int, int) override;
    void StateChanged(TDataSet *) override;
    void FieldChanged(TDataSet *, TField *field) override;
    void UpdateData(TDataSet *) override;
    void DataSetDestroyed(TDataSet *) override;

    void TellState();
    void TellData(TField *field);
    void Each(const std::function<void(data::DataSourceListener *)> &f);

    QString name_;
    TDataSet *dataSet_ = nullptr;
    TDataSetState lastState_ = dsInactive;
    std::vector<data::DataSourceListener *> listeners_;
};
