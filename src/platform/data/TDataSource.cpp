#include "platform/data/TDataSource.h"

#include <algorithm>

TDataSource::TDataSource(const QString &name) : m_name(name) {}

TDataSource::~TDataSource()
{
    if (m_dataSet)
        m_dataSet->RemoveListener(this);
    const std::vector<data::DataSourceListener *> listeners = m_listeners;
    m_listeners.clear();
    for (data::DataSourceListener *l : listeners)
        l->DataSourceDestroyed(this);
}

void TDataSource::SetDataSet(TDataSet *dataSet)
{
    if (m_dataSet == dataSet)
        return;
    if (m_dataSet)
        m_dataSet->RemoveListener(this);
    m_dataSet = dataSet;
    if (m_dataSet)
        m_dataSet->AddListener(this);
    Each([this](data::DataSourceListener *l) { l->DataSetChanged(this); });
    TellState();
    TellData(nullptr);
}

void TDataSource::AddListener(data::DataSourceListener *listener)
{
    if (listener && std::find(m_listeners.begin(), m_listeners.end(), listener) == m_listeners.end())
        m_listeners.push_back(listener);
}

void TDataSource::RemoveListener(data::DataSourceListener *listener)
{
    m_listeners.erase(std::remove(m_listeners.begin(), m_listeners.end(), listener), m_listeners.end());
}

void TDataSource::Each(const std::function<void(data::DataSourceListener *)> &f)
{
    const std::vector<data::DataSourceListener *> listeners = m_listeners;
    for (data::DataSourceListener *l : listeners) {
        if (std::find(m_listeners.begin(), m_listeners.end(), l) != m_listeners.end())
            f(l);
    }
}

void TDataSource::TellState()
{
    const TDataSetState state = State();
    if (state == m_lastState)
        return;
    m_lastState = state;
    Each([this](data::DataSourceListener *l) { l->StateChanged(this); });
    if (OnStateChange)
        OnStateChange(this);
}

void TDataSource::TellData(TField *field)
{
    Each([this, field](data::DataSourceListener *l) { l->DataChanged(this, field); });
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
    m_dataSet = nullptr;
    Each([this](data::DataSourceListener *l) { l->DataSetChanged(this); });
    TellState();
}
