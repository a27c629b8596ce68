/*
 * Keeps listener registrations on a data source and on the dataset it currently points at, and
 * forwards the dataset's notifications to target_. Each change of source or dataset detaches from
 * the old dataset and then attaches to the new one, which runs onDataSetChanged_.
 */
#include "platform/ui/DataSourceFollowerEh.h"

DataSourceFollowerEh::DataSourceFollowerEh(data::DataSetListener *target, std::function<void()> onDataSetChanged)
    : target_(target), onDataSetChanged_(std::move(onDataSetChanged))
{
}

DataSourceFollowerEh::~DataSourceFollowerEh()
{
    Detach();
    if (source_)
        source_->RemoveListener(this);
}

void DataSourceFollowerEh::SetDataSource(TDataSource *source)
{
    if (source == source_)
        return;
    Detach();
    if (source_)
        source_->RemoveListener(this);
    source_ = source;
    if (source_)
        source_->AddListener(this);
    Attach();
}

void DataSourceFollowerEh::Attach()
{
    dataSet_ = source_ ? source_->DataSet() : nullptr;
    if (dataSet_)
        dataSet_->AddListener(this);
    if (onDataSetChanged_)
        onDataSetChanged_();
}

void DataSourceFollowerEh::Detach()
{
    if (dataSet_)
        dataSet_->RemoveListener(this);
    dataSet_ = nullptr;
}

void DataSourceFollowerEh::DataSetDestroyed(TDataSet *ds)
{
    if (ds != dataSet_)
        return;
    // The dataset is going away, so it is forgotten without RemoveListener; the target hears of it
    // before the callback runs.
    dataSet_ = nullptr;
    target_->DataSetDestroyed(ds);
    if (onDataSetChanged_)
        onDataSetChanged_();
}

void DataSourceFollowerEh::DataSetChanged(TDataSource *)
{
    // The source now points at another dataset or at none, so the registration moves across.
    Detach();
    Attach();
}

void DataSourceFollowerEh::DataSourceDestroyed(TDataSource *source)
{
    if (source != source_)
        return;
    // The source is going away and is not unregistered from, but its dataset still is.
    Detach();
    source_ = nullptr;
    Attach();
}
