/*
 * Implements the dataset's fields, opening and closing, refresh, its row view over the record
 * store, and listener notification. Rows enter through RowLoader, which binds source columns to
 * fields and loads each row into a fresh slot appended to order_. view_ is built from order_, and
 * rowOfSlot_ maps slots back to view rows, so RebuildRowIndex must follow every change to view_.
 * The cursor is a view row, and while editing or inserting, reads of the current record come from
 * the edit buffer instead of the store.
 */
#include "platform/data/TDataSet.h"

#include "platform/data/DataErrors.h"
#include "platform/data/FieldValue.h"

#include <QScopeGuard>

#include <algorithm>

TDataSet::TDataSet(const QString &name) : name_(name) {}

TDataSet::~TDataSet()
{
    // The list is copied and cleared first, so a listener that removes itself in DataSetDestroyed
    // does not disturb the loop, and no listener is told twice.
    const std::vector<data::DataSetListener *> listeners = listeners_;
    listeners_.clear();
    for (data::DataSetListener *l : listeners)
        l->DataSetDestroyed(this);
}

// ---- fields ----

TField *TDataSet::FindField(const QString &name) const
{
    for (const auto &f : fields_) {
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
        QStringLiteral("%1: 找不到字段“%2”").arg(name_.isEmpty() ? QStringLiteral("数据集") : name_, name));
}

TField *TDataSet::AddField(const QString &name, TFieldType type, int size)
{
    if (Active())
        throw EDatabaseError(QStringLiteral("%1: 数据集打开时不能添加字段").arg(name_));
    if (FindField(name))
        throw EDatabaseError(QStringLiteral("%1: 字段“%2”重复").arg(name_, name));
    fields_.push_back(std::make_unique<TField>(this, int(fields_.size()), name, type, size));
    // Every field added by hand counts as persistent, so DropDynamicFields keeps it. Fields
    // created from a source's columns lie past this count.
    persistentFields_ = fields_.size();
    return fields_.back().get();
}

void TDataSet::ClearFields()
{
    if (Active())
        throw EDatabaseError(QStringLiteral("%1: 数据集打开时不能删除字段").arg(name_));
    fields_.clear();
    persistentFields_ = 0;
}

void TDataSet::DropDynamicFields()
{
    // Removes the fields BindSourceColumns created on an empty list and keeps those from AddField.
    fields_.resize(persistentFields_);
}

std::vector<int> TDataSet::BindSourceColumns(const std::vector<data::FieldDef> &columns)
{
    std::vector<int> map(columns.size(), -1);
    if (fields_.empty()) {
        for (const data::FieldDef &def : columns) {
            QString name = def.name;
            // Duplicate column names get a numbered suffix: three columns named A become A, A_1
            // and A_2.
            for (int n = 1; FindField(name); ++n)
                name = QStringLiteral("%1_%2").arg(def.name).arg(n);
            fields_.push_back(std::make_unique<TField>(this, int(fields_.size()), name, def.type, def.size));
        }
        for (size_t i = 0; i < columns.size(); ++i)
            map[i] = int(i);
    } else {
        // Fields already there (kept, or of a reload) take the columns of their name.
        std::vector<bool> taken(fields_.size(), false);
        for (size_t i = 0; i < columns.size(); ++i) {
            for (size_t f = 0; f < fields_.size(); ++f) {
                // Each field is taken by at most one column, the first column of its name. A
                // column with no free field of its name keeps -1 and is not loaded.
                if (!taken[f] && fields_[f]->FieldName().compare(columns[i].name, Qt::CaseInsensitive) == 0) {
                    map[i] = int(f);
                    taken[f] = true;
                    break;
                }
            }
        }
    }
    std::vector<TFieldType> types;
    types.reserve(fields_.size());
    for (const auto &f : fields_)
        types.push_back(f->DataType());
    // Resetting the store here gives it exactly the current fields' types, including any fields
    // created above.
    store_.Reset(types);
    order_.clear();
    return map;
}

TDataSet::Slot TDataSet::NewLoadedRecord()
{
    Slot slot = store_.Allocate();
    order_.push_back(slot);
    return slot;
}

std::vector<int> TDataSet::RowLoader::Columns(const std::vector<data::FieldDef> &columns)
{
    std::vector<int> map = set_.BindSourceColumns(columns);
    pairs_.clear();
    for (size_t i = 0; i < map.size(); ++i) {
        if (map[i] >= 0)
            pairs_.emplace_back(int(i), map[i]);
    }
    return map;
}

void TDataSet::RowLoader::Row(const data::CellReader &row)
{
    // Fields with no source column stay Null, since a new or reused slot starts with every cell
    // Null.
    const Slot slot = set_.NewLoadedRecord();
    for (const auto &[source, field] : pairs_)
        set_.store_.Load(slot, field, row, source);
}

// ---- state ----

void TDataSet::CheckActive() const
{
    if (!Active())
        throw EDatabaseError(QStringLiteral("%1: 数据集没有打开，不能进行此操作").arg(name_));
}

void TDataSet::CheckEditing() const
{
    if (state_ != dsEdit && state_ != dsInsert)
        throw EDatabaseError(QStringLiteral("%1: 数据集不在编辑或新增状态").arg(name_));
}

void TDataSet::CheckCanModify() const
{
    if (!CanModify())
        throw EDatabaseError(QStringLiteral("%1: 数据集是只读的，不能修改").arg(name_));
}

void TDataSet::SetState(TDataSetState state)
{
    // Listeners hear only real changes.
    if (state_ == state)
        return;
    state_ = state;
    NotifyState();
}

void TDataSet::SetReadOnly(bool readOnly)
{
    if (readOnly_ == readOnly)
        return;
    readOnly_ = readOnly;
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
    for (const auto &f : fields_)
        types.push_back(f->DataType());
    store_.Reset(types);
    order_.clear();
    view_.clear();
    rowOfSlot_.clear();
    cursor_ = NoRow;
    bof_ = eof_ = true;
}

void TDataSet::Open()
{
    if (Active())
        return;
    Fire(BeforeOpen);
    // A source that fails leaves the dataset closed, without the fields it brought.
    auto closeAgain = qScopeGuard([this] {
        state_ = dsInactive;
        DropDynamicFields();
        ResetRows();
    });
    ResetRows();
    DoOpenCursor();
    ++epoch_;
    state_ = dsBrowse;
    RebuildView();
    RebuildRowIndex();
    closeAgain.dismiss();
    cursor_ = view_.empty() ? NoRow : 0;
    bof_ = true;
    eof_ = view_.empty();
    modified_ = false;
    NotifyState();
    NotifyReset();
    Fire(AfterOpen);
    // AfterScroll fires only when there is a current record.
    if (!IsEmpty())
        Fire(AfterScroll);
}

void TDataSet::Close()
{
    if (!Active())
        return;
    Fire(BeforeClose);
    // A pending edit or insert is discarded, not posted, before the cursor closes.
    if (state_ == dsEdit || state_ == dsInsert)
        DiscardEdit();
    DoCloseCursor();
    state_ = dsInactive;
    modified_ = false;
    DropDynamicFields();
    ResetRows();
    NotifyState();
    NotifyReset();
    Fire(AfterClose);
}

void TDataSet::ReloadRows()
{
    // Reloads without changing state or notifying; callers such as Refresh place the cursor and
    // notify.
    DoCloseCursor();
    ResetRows();
    DoOpenCursor();
    ++epoch_;
    RebuildView();
    RebuildRowIndex();
}

void TDataSet::Refresh()
{
    CheckActive();
    CheckBrowseMode();
    Fire(BeforeRefresh);
    // Without a row source there is nothing to reload, but both events still fire.
    if (!HasRowSource()) {
        Fire(AfterRefresh);
        return;
    }
    const TBookmark mark = GetBookmark();
    const int oldRow = cursor_;
    try {
        ReloadRows();
    } catch (...) {
        // The rows are gone with the failed source; the dataset stays open and empty.
        cursor_ = NoRow;
        bof_ = eof_ = true;
        NotifyReset();
        throw;
    }
    // The old row number is kept first, clamped into the new view: row 7 of a view now 5 rows long
    // becomes row 4.
    cursor_ = view_.empty() ? NoRow : std::clamp(oldRow, 0, int(view_.size()) - 1);
    if (!mark.IsEmpty() && !mark.keyFields.isEmpty()) {
        std::vector<int> fields;
        for (const QString &name : mark.keyFields) {
            if (TField *f = FindField(name))
                fields.push_back(f->Index());
        }
        // The record is sought again by key only when every key field still exists. After
        // RevealSlot, its row is used only if it is in the view.
        if (fields.size() == size_t(mark.keyFields.size())) {
            int slot = FindSlot(fields, mark.keyValues, 0);
            if (slot >= 0) {
                RevealSlot(Slot(slot));
                if (RowOfSlot(Slot(slot)) >= 0)
                    cursor_ = RowOfSlot(Slot(slot));
            }
        }
    }
    bof_ = eof_ = view_.empty();
    NotifyReset();
    Fire(AfterRefresh);
}

// ---- view ----

void TDataSet::RebuildView()
{
    view_ = order_;
}

void TDataSet::RebuildRowIndex()
{
    rowOfSlot_.assign(store_.SlotCount(), NoRow);
    for (size_t row = 0; row < view_.size(); ++row)
        rowOfSlot_[view_[row]] = int(row);
}

int TDataSet::RowOfSlot(Slot slot) const
{
    return slot < rowOfSlot_.size() ? rowOfSlot_[slot] : NoRow;
}

void TDataSet::SetViewChanged(Slot keepCurrent)
{
    const int oldRow = cursor_;
    RebuildRowIndex();
    if (view_.empty()) {
        cursor_ = NoRow;
        bof_ = eof_ = true;
    } else if (store_.IsLive(keepCurrent) && RowOfSlot(keepCurrent) >= 0) {
        cursor_ = RowOfSlot(keepCurrent);
    } else {
        cursor_ = std::clamp(oldRow, 0, int(view_.size()) - 1);
    }
    NotifyReset();
}

QVariant TDataSet::ViewValue(int row, int fieldIndex) const
{
    if (!Active() || row < 0 || row >= int(view_.size()))
        return {};
    // The current row shows the edit buffer while editing, so a grid sees changes that are not yet
    // posted.
    if (row == cursor_ && (state_ == dsEdit || state_ == dsInsert))
        return edit_[size_t(fieldIndex)];
    return store_.Get(view_[size_t(row)], fieldIndex);
}

QVariant TDataSet::SlotValue(Slot slot, int fieldIndex) const
{
    if (!Active() || !store_.IsLive(slot))
        return {};
    if ((state_ == dsEdit || state_ == dsInsert) && slot == editSlot_)
        return edit_[size_t(fieldIndex)];
    return store_.Get(slot, fieldIndex);
}

QVariant TDataSet::FieldValue(int fieldIndex) const
{
    // While editing, the buffer answers even before the active and cursor checks.
    if (state_ == dsEdit || state_ == dsInsert)
        return edit_[size_t(fieldIndex)];
    if (!Active() || cursor_ < 0)
        return {};
    return store_.Get(view_[size_t(cursor_)], fieldIndex);
}

// ---- notification ----

void TDataSet::Notify(const std::function<void(data::DataSetListener *)> &f)
{
    // While controls are disabled nothing is sent; the change is only recorded for EnableControls.
    if (disableCount_ > 0) {
        changedWhileDisabled_ = true;
        return;
    }
    const std::vector<data::DataSetListener *> listeners = listeners_;
    for (data::DataSetListener *l : listeners) {
        // The copy protects the loop, and the membership check skips a listener that an earlier
        // callback removed.
        if (std::find(listeners_.begin(), listeners_.end(), l) != listeners_.end())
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
    if (listener && std::find(listeners_.begin(), listeners_.end(), listener) == listeners_.end())
        listeners_.push_back(listener);
}

void TDataSet::RemoveListener(data::DataSetListener *listener)
{
    listeners_.erase(std::remove(listeners_.begin(), listeners_.end(), listener), listeners_.end());
}

void TDataSet::DisableControls()
{
    // Only the outermost call records the state, so nested pairs notify once, at the end.
    if (disableCount_++ == 0) {
        stateAtDisable_ = state_;
        changedWhileDisabled_ = false;
    }
}

void TDataSet::EnableControls()
{
    // An unmatched EnableControls is ignored, and inner calls only count down.
    if (disableCount_ == 0 || --disableCount_ > 0)
        return;
    if (state_ != stateAtDisable_)
        NotifyState();
    // An open dataset always gets a reset on the outermost enable, even when no change was
    // recorded.
    if (changedWhileDisabled_ || Active())
        NotifyReset();
}
