#include "platform/data/TDataSet.h"

#include "platform/data/DataErrors.h"
#include "platform/data/FieldValue.h"

#include <algorithm>

TDataSet::TDataSet(const QString &name) : m_name(name) {}

TDataSet::~TDataSet()
{
    const std::vector<data::DataSetListener *> listeners = m_listeners;
    m_listeners.clear();
    for (data::DataSetListener *l : listeners)
        l->DataSetDestroyed(this);
}

// ---- fields ----

TField *TDataSet::FindField(const QString &name) const
{
    for (const auto &f : m_fields) {
        if (f->FieldName().compare(name, Qt::CaseInsensitive) == 0)
            return f.get();
    }
    return nullptr;
}

TField *TDataSet::FieldByName(const QString &name) const
{
    if (TField *f = FindField(name))
        return f;
    throw EDatabaseError(
        QStringLiteral("%1: 找不到字段“%2”").arg(m_name.isEmpty() ? QStringLiteral("数据集") : m_name, name));
}

TField *TDataSet::AddField(const QString &name, TFieldType type, int size)
{
    if (Active())
        throw EDatabaseError(QStringLiteral("%1: 数据集打开时不能添加字段").arg(m_name));
    if (FindField(name))
        throw EDatabaseError(QStringLiteral("%1: 字段“%2”重复").arg(m_name, name));
    m_fields.push_back(std::make_unique<TField>(this, int(m_fields.size()), name, type, size));
    m_persistentFields = m_fields.size();
    return m_fields.back().get();
}

void TDataSet::ClearFields()
{
    if (Active())
        throw EDatabaseError(QStringLiteral("%1: 数据集打开时不能删除字段").arg(m_name));
    m_fields.clear();
    m_persistentFields = 0;
}

void TDataSet::DropDynamicFields()
{
    m_fields.resize(m_persistentFields);
}

std::vector<int> TDataSet::BindSourceColumns(const std::vector<data::FieldDef> &columns)
{
    std::vector<int> map(columns.size(), -1);
    if (m_fields.empty()) {
        for (const data::FieldDef &def : columns) {
            QString name = def.name;
            for (int n = 1; FindField(name); ++n)
                name = QStringLiteral("%1_%2").arg(def.name).arg(n);
            m_fields.push_back(std::make_unique<TField>(this, int(m_fields.size()), name, def.type, def.size));
        }
        for (size_t i = 0; i < columns.size(); ++i)
            map[i] = int(i);
    } else {
        // Fields already there (kept, or of a reload) take the columns of their name.
        std::vector<bool> taken(m_fields.size(), false);
        for (size_t i = 0; i < columns.size(); ++i) {
            for (size_t f = 0; f < m_fields.size(); ++f) {
                if (!taken[f] && m_fields[f]->FieldName().compare(columns[i].name, Qt::CaseInsensitive) == 0) {
                    map[i] = int(f);
                    taken[f] = true;
                    break;
                }
            }
        }
    }
    std::vector<TFieldType> types;
    types.reserve(m_fields.size());
    for (const auto &f : m_fields)
        types.push_back(f->DataType());
    m_store.Reset(types);
    m_order.clear();
    return map;
}

TDataSet::Slot TDataSet::NewLoadedRecord()
{
    Slot slot = m_store.Allocate();
    m_order.push_back(slot);
    return slot;
}

std::vector<int> TDataSet::RowLoader::Columns(const std::vector<data::FieldDef> &columns)
{
    std::vector<int> map = m_set.BindSourceColumns(columns);
    m_pairs.clear();
    for (size_t i = 0; i < map.size(); ++i) {
        if (map[i] >= 0)
            m_pairs.emplace_back(int(i), map[i]);
    }
    return map;
}

void TDataSet::RowLoader::Row(const data::CellReader &row)
{
    const Slot slot = m_set.NewLoadedRecord();
    for (const auto &[source, field] : m_pairs)
        m_set.m_store.Load(slot, field, row, source);
}

// ---- state ----

void TDataSet::CheckActive() const
{
    if (!Active())
        throw EDatabaseError(QStringLiteral("%1: 数据集没有打开，不能进行此操作").arg(m_name));
}

void TDataSet::CheckEditing() const
{
    if (m_state != dsEdit && m_state != dsInsert)
        throw EDatabaseError(QStringLiteral("%1: 数据集不在编辑或新增状态").arg(m_name));
}

void TDataSet::CheckCanModify() const
{
    if (!CanModify())
        throw EDatabaseError(QStringLiteral("%1: 数据集是只读的，不能修改").arg(m_name));
}

void TDataSet::SetState(TDataSetState state)
{
    if (m_state == state)
        return;
    m_state = state;
    NotifyState();
}

void TDataSet::SetReadOnly(bool readOnly)
{
    if (m_readOnly == readOnly)
        return;
    m_readOnly = readOnly;
    NotifyState();
}

void TDataSet::SetActive(bool active)
{
    if (active)
        Open();
    else
        Close();
}

void TDataSet::ResetRows()
{
    std::vector<TFieldType> types;
    for (const auto &f : m_fields)
        types.push_back(f->DataType());
    m_store.Reset(types);
    m_order.clear();
    m_view.clear();
    m_rowOfSlot.clear();
    m_cursor = NoRow;
    m_bof = m_eof = true;
}

void TDataSet::Open()
{
    if (Active())
        return;
    Fire(BeforeOpen);
    try {
        ResetRows();
        DoOpenCursor();
        ++m_epoch;
        m_state = dsBrowse;
        RebuildView();
        RebuildRowIndex();
    } catch (...) {
        m_state = dsInactive;
        DropDynamicFields();
        ResetRows();
        throw;
    }
    m_cursor = m_view.empty() ? NoRow : 0;
    m_bof = true;
    m_eof = m_view.empty();
    m_modified = false;
    NotifyState();
    NotifyReset();
    Fire(AfterOpen);
    if (!IsEmpty())
        Fire(AfterScroll);
}

void TDataSet::Close()
{
    if (!Active())
        return;
    Fire(BeforeClose);
    if (m_state == dsEdit || m_state == dsInsert)
        DiscardEdit();
    DoCloseCursor();
    m_state = dsInactive;
    m_modified = false;
    DropDynamicFields();
    ResetRows();
    NotifyState();
    NotifyReset();
    Fire(AfterClose);
}

void TDataSet::ReloadRows()
{
    DoCloseCursor();
    ResetRows();
    DoOpenCursor();
    ++m_epoch;
    RebuildView();
    RebuildRowIndex();
}

void TDataSet::Refresh()
{
    CheckActive();
    CheckBrowseMode();
    Fire(BeforeRefresh);
    if (!HasRowSource()) {
        Fire(AfterRefresh);
        return;
    }
    const TBookmark mark = GetBookmark();
    const int oldRow = m_cursor;
    try {
        ReloadRows();
    } catch (...) {
        // The rows are gone with the failed source; the dataset stays open and empty.
        m_cursor = NoRow;
        m_bof = m_eof = true;
        NotifyReset();
        throw;
    }
    m_cursor = m_view.empty() ? NoRow : std::clamp(oldRow, 0, int(m_view.size()) - 1);
    if (!mark.IsEmpty() && !mark.keyFields.isEmpty()) {
        std::vector<int> fields;
        for (const QString &name : mark.keyFields) {
            if (TField *f = FindField(name))
                fields.push_back(f->Index());
        }
        if (fields.size() == size_t(mark.keyFields.size())) {
            int slot = FindSlot(fields, mark.keyValues, 0);
            if (slot >= 0) {
                RevealSlot(Slot(slot));
                if (RowOfSlot(Slot(slot)) >= 0)
                    m_cursor = RowOfSlot(Slot(slot));
            }
        }
    }
    m_bof = m_eof = m_view.empty();
    NotifyReset();
    Fire(AfterRefresh);
}

// ---- view ----

void TDataSet::RebuildView()
{
    m_view = m_order;
}

void TDataSet::RebuildRowIndex()
{
    m_rowOfSlot.assign(m_store.SlotCount(), NoRow);
    for (size_t row = 0; row < m_view.size(); ++row)
        m_rowOfSlot[m_view[row]] = int(row);
}

int TDataSet::RowOfSlot(Slot slot) const
{
    return slot < m_rowOfSlot.size() ? m_rowOfSlot[slot] : NoRow;
}

void TDataSet::SetViewChanged(Slot keepCurrent)
{
    const int oldRow = m_cursor;
    RebuildRowIndex();
    if (m_view.empty()) {
        m_cursor = NoRow;
        m_bof = m_eof = true;
    } else if (m_store.IsLive(keepCurrent) && RowOfSlot(keepCurrent) >= 0) {
        m_cursor = RowOfSlot(keepCurrent);
    } else {
        m_cursor = std::clamp(oldRow, 0, int(m_view.size()) - 1);
    }
    NotifyReset();
}

QVariant TDataSet::ViewValue(int row, int fieldIndex) const
{
    if (!Active() || row < 0 || row >= int(m_view.size()))
        return {};
    if (row == m_cursor && (m_state == dsEdit || m_state == dsInsert))
        return m_edit[size_t(fieldIndex)];
    return m_store.Get(m_view[size_t(row)], fieldIndex);
}

QVariant TDataSet::SlotValue(Slot slot, int fieldIndex) const
{
    if (!Active() || !m_store.IsLive(slot))
        return {};
    if ((m_state == dsEdit || m_state == dsInsert) && slot == m_editSlot)
        return m_edit[size_t(fieldIndex)];
    return m_store.Get(slot, fieldIndex);
}

QVariant TDataSet::FieldValue(int fieldIndex) const
{
    if (m_state == dsEdit || m_state == dsInsert)
        return m_edit[size_t(fieldIndex)];
    if (!Active() || m_cursor < 0)
        return {};
    return m_store.Get(m_view[size_t(m_cursor)], fieldIndex);
}

// ---- notification ----

void TDataSet::Notify(const std::function<void(data::DataSetListener *)> &f)
{
    if (m_disableCount > 0) {
        m_changedWhileDisabled = true;
        return;
    }
    const std::vector<data::DataSetListener *> listeners = m_listeners;
    for (data::DataSetListener *l : listeners) {
        if (std::find(m_listeners.begin(), m_listeners.end(), l) != m_listeners.end())
            f(l);
    }
}

void TDataSet::NotifyReset()
{
    Notify([this](data::DataSetListener *l) { l->RowsReset(this); });
}

void TDataSet::NotifyState()
{
    Notify([this](data::DataSetListener *l) { l->StateChanged(this); });
}

void TDataSet::AddListener(data::DataSetListener *listener)
{
    if (listener && std::find(m_listeners.begin(), m_listeners.end(), listener) == m_listeners.end())
        m_listeners.push_back(listener);
}

void TDataSet::RemoveListener(data::DataSetListener *listener)
{
    m_listeners.erase(std::remove(m_listeners.begin(), m_listeners.end(), listener), m_listeners.end());
}

void TDataSet::DisableControls()
{
    if (m_disableCount++ == 0) {
        m_stateAtDisable = m_state;
        m_changedWhileDisabled = false;
    }
}

void TDataSet::EnableControls()
{
    if (m_disableCount == 0 || --m_disableCount > 0)
        return;
    if (m_state != m_stateAtDisable)
        NotifyState();
    if (m_changedWhileDisabled || Active())
        NotifyReset();
}
