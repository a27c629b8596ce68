// The editing actions of TDataSet: insert, edit, post, cancel, delete, refreshing one record, and
// setting a field of the record in edit.

#include "platform/data/DataErrors.h"
#include "platform/data/FieldValue.h"
#include "platform/data/TDataSet.h"

#include <algorithm>

// The dataset must be in edit or insert and the field writable. NormalizeValue converts the value
// to the field's type and can raise before anything is stored.
void TDataSet::SetFieldValue(TField *field, const QVariant &value)
{
    if (m_state != dsEdit && m_state != dsInsert)
        throw EDatabaseError(
            QStringLiteral("%1: 数据集不在编辑或新增状态，不能修改字段[%2]").arg(m_name, field->DisplayName()));
    if (field->ReadOnly())
        throw EDatabaseError(QStringLiteral("字段[%1]是只读的，不能修改").arg(field->DisplayName()));
    const size_t i = size_t(field->Index());
    m_edit[i] = data::NormalizeValue(field->DataType(), value, field->DisplayName());
    // m_changed compares the new value with the value at the start of the edit, while m_modified
    // stays set. For example, a field that was 5, set to 6 and then back to 5, is not changed, yet
    // the record is still posted, not cancelled.
    m_changed[i] = !data::SameValue(m_edit[i], m_old[i]);
    m_modified = true;
    Notify([this, field](data::DataSetListener *l) {
        l->FieldChanged(this, field);
        l->RowChanged(this, m_cursor);
    });
}

void TDataSet::UpdateRecord()
{
    CheckEditing();
    // Listeners write the text their controls still hold into the fields before the record is
    // posted.
    Notify([this](data::DataSetListener *l) { l->UpdateData(this); });
}

// Used before navigation and reordering to leave edit state. The record is posted when anything
// was set through SetFieldValue and cancelled otherwise.
void TDataSet::CheckBrowseMode()
{
    CheckActive();
    if (m_state != dsEdit && m_state != dsInsert)
        return;
    UpdateRecord();
    if (m_modified)
        Post();
    else
        Cancel();
}

void TDataSet::CheckRequiredFields() const
{
    for (const auto &f : m_fields) {
        const size_t i = size_t(f->Index());
        // Fields are checked against the edit buffer in field order, and the first failure raises.
        if (f->Required() && data::IsNullValue(m_edit[i]))
            throw EDatabaseError(QStringLiteral("字段[%1]必须有值").arg(f->DisplayName()));
        // Longer than its declared size: refused only when changed, so a value stored that way goes
        // back as it was.
        const qsizetype length = m_edit[i].toString().size();
        // For example, with Size 10, an unchanged stored value of 12 characters passes, while a
        // changed 11-character value raises with 10 and 11.
        if (f->DataType() == ftWideString && f->Size() > 0 && i < m_changed.size() && m_changed[i]
            && length > f->Size())
            throw EDatabaseError(QStringLiteral("字段[%1]最多%2个字符，输入了%3个字符")
                                     .arg(f->DisplayName())
                                     .arg(f->Size())
                                     .arg(length));
    }
}

void TDataSet::BeginInsertAt(int viewRow, size_t orderPos)
{
    // The new slot goes into both the order and the visible view, and the row index is rebuilt,
    // before listeners hear of it.
    const Slot slot = m_store.Allocate();
    m_order.insert(m_order.begin() + std::ptrdiff_t(orderPos), slot);
    m_view.insert(m_view.begin() + viewRow, slot);
    RebuildRowIndex();
    m_editSlot = slot;
    m_edit.assign(m_fields.size(), QVariant());
    m_old.assign(m_fields.size(), QVariant());
    m_changed.assign(m_fields.size(), false);
    const int oldRow = m_cursor;
    m_cursor = viewRow;
    m_bof = m_eof = false;
    m_state = dsInsert;
    Notify([this, viewRow, oldRow](data::DataSetListener *l) {
        l->RowsInserted(this, viewRow, 1);
        // The old current row moves down one when it was at or after the insert row. A cursor on 3
        // with an insert at 3 reports 4; a cursor on 1 reports 1.
        l->CurrentRowMoved(this, oldRow < viewRow ? oldRow : oldRow + 1, viewRow);
    });
    NotifyState();
}

void TDataSet::DiscardEdit()
{
    // For an insert, DiscardEdit leaves m_state to its caller; the edit branch sets browse itself.
    if (m_state == dsInsert) {
        const int row = RowOfSlot(m_editSlot);
        m_order.erase(std::remove(m_order.begin(), m_order.end(), m_editSlot), m_order.end());
        m_view.erase(std::remove(m_view.begin(), m_view.end(), m_editSlot), m_view.end());
        m_store.Release(m_editSlot);
        RebuildRowIndex();
        if (row >= 0)
            Notify([this, row](data::DataSetListener *l) { l->RowsRemoved(this, row, 1); });
        // The cursor stays on the same row number, or on the last row. If the new record was row 4
        // of 5, the cursor lands on 3.
        m_cursor = m_view.empty() ? NoRow : std::min(std::max(row, 0), int(m_view.size()) - 1);
    } else if (m_state == dsEdit) {
        const int row = m_cursor;
        m_state = dsBrowse; // the row now shows its stored values
        Notify([this, row](data::DataSetListener *l) { l->RowChanged(this, row); });
    }
    m_edit.clear();
    m_old.clear();
    m_changed.clear();
    m_modified = false;
}

void TDataSet::Append()
{
    BeginInsert(true);
}

void TDataSet::Insert()
{
    BeginInsert(false);
}

void TDataSet::BeginInsert(bool atEnd)
{
    CheckActive();
    CheckBrowseMode();
    CheckCanModify();
    Fire(BeforeInsert);
    Fire(BeforeScroll);
    // The current record is remembered so that a cancel or a failed OnNewRecord can return to it.
    m_hadRecordBeforeInsert = m_cursor >= 0;
    int row = atEnd ? int(m_view.size()) : 0;
    size_t orderPos = atEnd ? m_order.size() : 0;
    if (m_hadRecordBeforeInsert) {
        m_slotBeforeInsert = CurrentSlot();
        if (!atEnd) {
            row = m_cursor;
            // Insert puts the new record before the current one in both the view and the read
            // order. Append puts it at the end of both, and an empty dataset starts at 0.
            orderPos = size_t(std::find(m_order.begin(), m_order.end(), m_slotBeforeInsert) - m_order.begin());
        }
    }
    BeginInsertAt(row, orderPos);
    try {
        Fire(OnNewRecord);
    } catch (...) {
        // If OnNewRecord raises, the blank record is removed and the cursor returns before the
        // exception goes on.
        DiscardEdit();
        m_state = dsBrowse;
        if (m_hadRecordBeforeInsert)
            GotoSlot(m_slotBeforeInsert);
        NotifyState();
        throw;
    }
    // Defaults set in OnNewRecord do not count as changes, so a record that nobody touched
    // afterwards is cancelled, not posted, by CheckBrowseMode.
    m_modified = false;
    Fire(AfterInsert);
    Fire(AfterScroll);
}

void TDataSet::Edit()
{
    CheckActive();
    if (m_state == dsEdit || m_state == dsInsert)
        return;
    // Editing an empty dataset starts an insert instead.
    if (IsEmpty()) {
        Insert();
        return;
    }
    CheckCanModify();
    Fire(BeforeEdit);
    m_editSlot = CurrentSlot();
    m_old.resize(m_fields.size());
    // The stored values are copied twice: m_old keeps the values at the start of the edit for
    // comparison and the change record, and m_edit is the working copy.
    for (size_t i = 0; i < m_fields.size(); ++i)
        m_old[i] = m_store.Get(m_editSlot, int(i));
    m_edit = m_old;
    m_changed.assign(m_fields.size(), false);
    m_modified = false;
    SetState(dsEdit);
    Fire(AfterEdit);
}

void TDataSet::Post()
{
    CheckActive();
    if (m_state != dsEdit && m_state != dsInsert)
        return;
    UpdateRecord();
    Fire(BeforePost);
    // Anything that raises up to and including DoApplyChange leaves the record in edit with its
    // buffer intact.
    CheckRequiredFields();
    RecordChange change{m_state == dsInsert ? data::RecordAction::Insert : data::RecordAction::Modify, m_old, m_edit,
                        m_changed};
    DoApplyChange(change);
    // Written where it belongs: take the values as they came back (a refreshing statement may have
    // changed them) and keep them.
    const Slot slot = m_editSlot;
    for (size_t i = 0; i < m_fields.size(); ++i) {
        QVariant value = m_edit[i];
        if (i < change.newValues.size()) {
            try {
                // Values from the change are normalized to each field's type; one that fails keeps
                // what was entered.
                value = data::NormalizeValue(m_fields[i]->DataType(), change.newValues[i]);
            } catch (const EDatabaseError &) {
                // A refreshed value that does not fit the field keeps what the member entered.
            }
        }
        m_store.Set(slot, int(i), value);
    }
    m_edit.clear();
    m_old.clear();
    m_changed.clear();
    m_modified = false;
    m_state = dsBrowse;
    // RecordsChanged gets the first say; only when it returns false are the row and the whole
    // record reported here.
    if (!RecordsChanged(slot)) {
        const int row = m_cursor;
        Notify([this, row](data::DataSetListener *l) {
            l->RowChanged(this, row);
            l->FieldChanged(this, nullptr);
        });
    }
    NotifyState();
    Fire(AfterPost);
}

void TDataSet::Cancel()
{
    CheckActive();
    if (m_state != dsEdit && m_state != dsInsert)
        return;
    Fire(BeforeCancel);
    const bool wasInsert = m_state == dsInsert;
    DiscardEdit();
    m_state = dsBrowse;
    // The remembered record is returned to only while its slot is still live.
    if (wasInsert && m_hadRecordBeforeInsert && m_store.IsLive(m_slotBeforeInsert))
        GotoSlot(m_slotBeforeInsert);
    else if (!wasInsert)
        Notify([this](data::DataSetListener *l) { l->FieldChanged(this, nullptr); });
    NotifyState();
    Fire(AfterCancel);
}

void TDataSet::Delete()
{
    CheckActive();
    // Deleting a record that is being inserted cancels the insert instead.
    if (m_state == dsInsert) {
        Cancel();
        return;
    }
    if (IsEmpty())
        throw EDatabaseError(QStringLiteral("%1: 数据集为空，没有可删除的记录").arg(m_name));
    CheckCanModify();
    Fire(BeforeDelete);
    Fire(BeforeScroll);
    const Slot slot = CurrentSlot();
    RecordChange change{data::RecordAction::Delete, {}, {}, {}};
    if (m_state == dsEdit) {
        // During an edit, the old values are those from the start of the edit, not the ones typed
        // since.
        change.oldValues = m_old;
    } else {
        change.oldValues.resize(m_fields.size());
        for (size_t i = 0; i < m_fields.size(); ++i)
            change.oldValues[i] = m_store.Get(slot, int(i));
    }
    change.newValues = change.oldValues;
    change.changed.assign(m_fields.size(), false);
    // The change is applied before anything is removed, so a failure leaves the record in place.
    DoApplyChange(change);

    const bool wasEditing = m_state == dsEdit;
    if (wasEditing) {
        m_edit.clear();
        m_old.clear();
        m_changed.clear();
        m_modified = false;
        m_state = dsBrowse;
    }
    const int row = m_cursor;
    m_order.erase(std::remove(m_order.begin(), m_order.end(), slot), m_order.end());
    m_view.erase(std::remove(m_view.begin(), m_view.end(), slot), m_view.end());
    m_store.Release(slot);
    RebuildRowIndex();
    // The cursor stays on the same row number, which now holds the next record, or on the last
    // row. With 5 rows, deleting row 4 leaves the cursor on 3, and deleting row 2 leaves it on 2.
    m_cursor = m_view.empty() ? NoRow : std::min(row, int(m_view.size()) - 1);
    m_bof = m_eof = m_view.empty();
    Notify([this, row](data::DataSetListener *l) { l->RowsRemoved(this, row, 1); });
    // When the view is now empty, the deleted slot is passed on as the reference.
    const Slot next = m_cursor >= 0 ? CurrentSlot() : slot;
    if (!RecordsChanged(next)) {
        const int now = m_cursor;
        Notify([this, row, now](data::DataSetListener *l) { l->CurrentRowMoved(this, row, now); });
    }
    if (wasEditing)
        NotifyState();
    Fire(AfterDelete);
    Fire(AfterScroll);
}

void TDataSet::RefreshRecord()
{
    CheckActive();
    // Only in browse with a current record. DoFetchRecord gets the stored values and returns false
    // to leave them unchanged.
    if (m_state != dsBrowse || m_cursor < 0)
        return;
    const Slot slot = CurrentSlot();
    std::vector<QVariant> values(m_fields.size());
    for (size_t i = 0; i < m_fields.size(); ++i)
        values[i] = m_store.Get(slot, int(i));
    if (!DoFetchRecord(values))
        return;
    for (size_t i = 0; i < m_fields.size() && i < values.size(); ++i) {
        try {
            // A fetched value that does not fit its field leaves the stored value as it was.
            m_store.Set(slot, int(i), data::NormalizeValue(m_fields[i]->DataType(), values[i]));
        } catch (const EDatabaseError &) {
        }
    }
    if (!RecordsChanged(slot)) {
        const int row = m_cursor;
        Notify([this, row](data::DataSetListener *l) {
            l->RowChanged(this, row);
            l->FieldChanged(this, nullptr);
        });
    }
}
