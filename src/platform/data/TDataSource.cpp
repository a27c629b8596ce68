/*
 * Relays a dataset's notifications to the controls bound to this source. It registers itself as a
 * listener on the attached dataset and turns row, cursor, field and state events into calls on its
 * own listeners and its three callbacks. A state is reported only when it differs from the last
 * one reported. Neither the dataset nor the listeners are owned, so each side is told when the
 * other is switched or destroyed.
 */
#include "platform/data/TDataSource.h"

#include <algorithm>

TDataSource::TDataSource(const QString &name) : name_(name) {}

TDataSource::~TDataSource()
{
    if (dataSet_)
        dataSet_->RemoveListener(this);
    // Copy before clearing, so a listener that calls RemoveListener from DataSourceDestroyed does
    // not change the vector being walked.
    const std::vector<data::DataSourceListener *> listeners = listeners_;
    listeners_.clear();
    for (data::DataSourceListener *l : listeners)
        l->DataSourceDestroyed(this);
}

void TDataSource::SetDataSet(TDataSet *dataSet)
{
    if (dataSet_ == dataSet)
        return;
    if (dataSet_)
        dataSet_->RemoveListener(this);
    dataSet_ = dataSet;
    if (dataSet_)
        dataSet_->AddListener(this);
    // Listeners hear of the switch first, then of the new state (only if it differs from
    // lastState_), then of a whole-record change.
    Each([this](data::DataSourceListener *l) { l->DataSetChanged(this); });
    TellState();
    TellData(nullptr);
}

void TDataSource::AddListener(data::DataSourceListener *listener)
{
    // Null and duplicate pointers are ignored, so each listener is called once per event.
    if (listener && std::find(listeners_.begin(), listeners_.end(), listener) == listeners_.end())
        listeners_.push_back(listener);
}

void TDataSource::RemoveListener(data::DataSourceListener *listener)
{
    listeners_.erase(std::remove(listeners_.begin(), listeners_.end(), listener), listeners_.end());
}

void TDataSource::Each(const std::function<void(data::DataSourceListener *)> &f)
{
    // Walks a snapshot and checks each entry again, so a listener removed by an earlier callback
    // in this round is skipped; one added during the round waits for the next event.
    const std::vector<data::DataSourceListener *> listeners = listeners_;
    for (data::DataSourceListener *l : listeners) {
        if (std::find(listeners_.begin(), listeners_.end(), l) != listeners_.end())
            f(l);
    }
}

void TDataSource::TellState()
{
    const TDataSetState state = State();
    // Two StateChanged events with the same dataset state produce one report.
    if (state == lastState_)
        return;
    lastState_ = state;
    Each([this](data::DataSourceListener *l) { l->StateChanged(this); });
    if (OnStateChange)
        OnStateChange(this);
}

void TDataSource::TellData(TField *field)
{
    Each([this, field](data::DataSourceListener *l) { l->DataChanged(this, field); });
    // Listeners always hear of data changes, but the callback is held back while the state is
    // dsInactive.
    if (OnDataChange && State() != dsInactive)
        OnDataChange(this, field);
}

void TDataSource::RowsReset(TDataSet *)
{
    TellState();
    TellData(nullptr);
}

void TDataSource::CurrentRowMoved(TDataSet *, int, int)
{
    TellData(nullptr);
}

void TDataSource::StateChanged(TDataSet *)
{
    TellState();
}

void TDataSource::FieldChanged(TDataSet *, TField *field)
{
    TellData(field);
}

void TDataSource::UpdateData(TDataSet *)
{
    Each([this](data::DataSourceListener *l) { l->UpdateData(this); });
    if (OnUpdateData)
        OnUpdateData(this);
}

void TDataSource::DataSetDestroyed(TDataSet *)
{
    // The dataset is already going away, so it is not asked to remove this listener; with the
    // pointer cleared, State() returns dsInactive.
    dataSet_ = nullptr;
    Each([this](data::DataSourceListener *l) { l->DataSetChanged(this); });
    TellState();
}
