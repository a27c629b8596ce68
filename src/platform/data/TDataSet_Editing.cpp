// The editing actions of TDataSet: insert, edit, post, cancel, delete, refreshing one record, and
// setting a field of the record in edit.

#include "platform/data/DataErrors.h"
#include "platform/data/FieldValue.h"
#include "platform/data/TDataSet.h"

#include <algorithm>

void TDataSet::SetFieldValue(TField *field, const QVariant &value)
{
    // Only an open edit buffer takes values; a dataset in browse or inactive state raises.
    if (state_ != dsEdit && state_ != dsInsert)
        throw EDatabaseError(
            QStringLiteral("%1: 数据集不在编辑或新增状态，不能修改字段[%2]").arg(name_, field->DisplayName()));
    if (field->ReadOnly())
        throw EDatabaseError(QStringLiteral("字段[%1]是只读的，不能修改").arg(field->DisplayName()));
    const size_t i = size_t(field->Index());
    // The value is converted to the field's type before the assignment, so a conversion that
    // raises leaves the buffer unchanged.
    edit_[i] = data::NormalizeValue(field->DataType(), value, field->DisplayName());
    // The flag compares against the value as read. Setting a field back to its original value
    // clears its flag, but modified_ stays true for the record.
    changed_[i] = !data::SameValue(edit_[i], old_[i]);
    modified_ = true;
    Notify([this, field](data::DataSetListener *l) {
        l->FieldChanged(this, field);
        l->RowChanged(this, cursor_);
    });
}

void TDataSet::UpdateRecord()
{
    CheckEditing();
    Notify([this](data::DataSetListener *l) { l->UpdateData(this); });
}

void TDataSet::CheckBrowseMode()
{
    CheckActive();
    if (state_ != dsEdit && state_ != dsInsert)
        return;
    UpdateRecord();
    if (modified_)
        Post();
    else
        Cancel();
}

void TDataSet::CheckRequiredFields() const
{
    for (const auto &f : fields_) {
        const size_t i = size_t(f->Index());
        if (f->Required() && data::IsNullValue(edit_[i]))
            throw EDatabaseError(QStringLiteral("字段[%1]必须有值").arg(f->DisplayName()));
        // Longer than its declared size: refused only when changed, so a value stored that way goes
        // back as it was.
        const qsizetype length = edit_[i].toString().size();
        // Example: a field of Size 10 holding a 12-character value posts unchanged, but retyping
        // it to 11 characters raises here.
        if (f->DataType() == ftWideString && f->Size() > 0 && i < changed_.size() && changed_[i] && length > f->Size())
            throw EDatabaseError(QStringLiteral("字段[%1]最多%2个字符，输入了%3个字符")
                                     .arg(f->DisplayName())
                                     .arg(f->Size())
                                     .arg(length));
    }
}

void TDataSet::BeginInsertAt(int viewRow, size_t orderPos)
{
    // The new slot goes into both the record order and the view. The row index is rebuilt before
    // the listeners run, so RowOfSlot already finds it.
    const Slot slot = store_.Allocate();
    order_.insert(order_.begin() + std::ptrdiff_t(orderPos), slot);
    view_.insert(view_.begin() + viewRow, slot);
    RebuildRowIndex();
    editSlot_ = slot;
    // A new record has no stored values, so the edit and old buffers start as all Null.
    edit_.assign(fields_.size(), QVariant());
    old_.assign(fields_.size(), QVariant());
    changed_.assign(fields_.size(), false);
    const int oldRow = cursor_;
    cursor_ = viewRow;
    bof_ = eof_ = false;
    state_ = dsInsert;
    Notify([this, viewRow, oldRow](data::DataSetListener *l) {
        l->RowsInserted(this, viewRow, 1);
        // Inserting at viewRow pushes rows at or after it down by one, so the old cursor row is
        // shifted to match. Example: cursor 3, insert at 3, reported old row 4. Cursor -1 (no
        // record), insert at 0: it stays -1.
        l->CurrentRowMoved(this, oldRow < viewRow ? oldRow : oldRow + 1, viewRow);
    });
    NotifyState();
}

void TDataSet::DiscardEdit()
{
    // The placeholder slot of an insert is removed from order, view and store. The cursor keeps
    // its row index, clamped to the last row. Example: 5 rows, placeholder at row 4, cursor min(4,
    // 3) = 3.
    if (state_ == dsInsert) {
        const int row = RowOfSlot(editSlot_);
        order_.erase(std::remove(order_.begin(), order_.end(), editSlot_), order_.end());
        view_.erase(std::remove(view_.begin(), view_.end(), editSlot_), view_.end());
        store_.Release(editSlot_);
        RebuildRowIndex();
        if (row >= 0)
            Notify([this, row](data::DataSetListener *l) { l->RowsRemoved(this, row, 1); });
        cursor_ = view_.empty() ? NoRow : std::min(std::max(row, 0), int(view_.size()) - 1);
    } else if (state_ == dsEdit) {
        const int row = cursor_;
        state_ = dsBrowse; // the row now shows its stored values
        Notify([this, row](data::DataSetListener *l) { l->RowChanged(this, row); });
    }
    // Clearing the buffers marks that no record is in edit.
    edit_.clear();
    old_.clear();
    changed_.clear();
    modified_ = false;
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
    // CheckBrowseMode posts or cancels a record already in edit, so only one record is ever in the
    // buffer. BeforeInsert may veto before anything has changed.
    CheckActive();
    CheckBrowseMode();
    CheckCanModify();
    Fire(BeforeInsert);
    Fire(BeforeScroll);
    hadRecordBeforeInsert_ = cursor_ >= 0;
    // Append places the record after the last one in both view and order. Insert places it before
    // the current record, or at 0 when there is none.
    int row = atEnd ? int(view_.size()) : 0;
    size_t orderPos = atEnd ? order_.size() : 0;
    if (hadRecordBeforeInsert_) {
        slotBeforeInsert_ = CurrentSlot();
        if (!atEnd) {
            row = cursor_;
            orderPos = size_t(std::find(order_.begin(), order_.end(), slotBeforeInsert_) - order_.begin());
        }
    }
    BeginInsertAt(row, orderPos);
    try {
        Fire(OnNewRecord);
    } catch (...) {
        DiscardEdit();
        state_ = dsBrowse;
        if (hadRecordBeforeInsert_)
            GotoSlot(slotBeforeInsert_);
        NotifyState();
        throw;
    }
    // Values that OnNewRecord filled in do not count as changes, so CheckBrowseMode cancels an
    // insert that holds only those.
    modified_ = false;
    Fire(AfterInsert);
    Fire(AfterScroll);
}

void TDataSet::Edit()
{
    CheckActive();
    if (state_ == dsEdit || state_ == dsInsert)
        return;
    // Editing an empty dataset starts an insert instead.
    if (IsEmpty()) {
        Insert();
        return;
    }
    CheckCanModify();
    Fire(BeforeEdit);
    editSlot_ = CurrentSlot();
    // old_ holds the stored values, and edit_ starts as a copy of them, so untouched fields go
    // back as they were read.
    old_.resize(fields_.size());
    for (size_t i = 0; i < fields_.size(); ++i)
        old_[i] = store_.Get(editSlot_, int(i));
    edit_ = old_;
    changed_.assign(fields_.size(), false);
    modified_ = false;
    SetState(dsEdit);
    Fire(AfterEdit);
}

void TDataSet::Post()
{
    CheckActive();
    if (state_ != dsEdit && state_ != dsInsert)
        return;
    // Control text is pulled into the buffer first, so BeforePost and the required check see it.
    UpdateRecord();
    Fire(BeforePost);
    CheckRequiredFields();
    RecordChange change{state_ == dsInsert ? data::RecordAction::Insert : data::RecordAction::Modify, old_, edit_,
                        changed_};
    // A refusal here, or a raise from BeforePost or CheckRequiredFields, leaves the state and
    // buffer as they were, so the member can correct the record and post again.
    DoApplyChange(change);
    // Written where it belongs: take the values as they came back (a refreshing statement may have
    // changed them) and keep them.
    const Slot slot = editSlot_;
    for (size_t i = 0; i < fields_.size(); ++i) {
        QVariant value = edit_[i];
        if (i < change.newValues.size()) {
            try {
                value = data::NormalizeStoredValue(fields_[i]->DataType(), change.newValues[i]);
            } catch (const EDatabaseError &) {
                // A refreshed value that does not fit the field keeps what the member entered.
            }
        }
        store_.Set(slot, int(i), value);
    }
    edit_.clear();
    old_.clear();
    changed_.clear();
    modified_ = false;
    state_ = dsBrowse;
    // When the subclass rebuilt the view, it has already notified; otherwise only the current row
    // is repainted, and FieldChanged gets no field.
    if (!RecordsChanged(slot)) {
        const int row = cursor_;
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
    if (state_ != dsEdit && state_ != dsInsert)
        return;
    Fire(BeforeCancel);
    // This is read before DiscardEdit, which decides by state_.
    const bool wasInsert = state_ == dsInsert;
    DiscardEdit();
    state_ = dsBrowse;
    // A cancelled insert goes back to the record that was current, if that record still lives. A
    // cancelled edit already had its row repainted in DiscardEdit and only tells the fields.
    if (wasInsert && hadRecordBeforeInsert_ && store_.IsLive(slotBeforeInsert_))
        GotoSlot(slotBeforeInsert_);
    else if (!wasInsert)
        Notify([this](data::DataSetListener *l) { l->FieldChanged(this, nullptr); });
    NotifyState();
    Fire(AfterCancel);
}

void TDataSet::Delete()
{
    CheckActive();
    // A pending insert was never stored, so deleting it only cancels it and DoApplyChange is not
    // called.
    if (state_ == dsInsert) {
        Cancel();
        return;
    }
    if (IsEmpty())
        throw EDatabaseError(QStringLiteral("%1: 数据集为空，没有可删除的记录").arg(name_));
    CheckCanModify();
    Fire(BeforeDelete);
    Fire(BeforeScroll);
    const Slot slot = CurrentSlot();
    RecordChange change{data::RecordAction::Delete, {}, {}, {}};
    // While in edit, the delete sends the values as read at Edit, not the unsaved edits.
    if (state_ == dsEdit) {
        change.oldValues = old_;
    } else {
        change.oldValues.resize(fields_.size());
        for (size_t i = 0; i < fields_.size(); ++i)
            change.oldValues[i] = store_.Get(slot, int(i));
    }
    change.newValues = change.oldValues;
    change.changed.assign(fields_.size(), false);
    // A refusal raises before anything is removed; a record in edit stays in edit.
    DoApplyChange(change);

    const bool wasEditing = state_ == dsEdit;
    if (wasEditing) {
        edit_.clear();
        old_.clear();
        changed_.clear();
        modified_ = false;
        state_ = dsBrowse;
    }
    const int row = cursor_;
    order_.erase(std::remove(order_.begin(), order_.end(), slot), order_.end());
    view_.erase(std::remove(view_.begin(), view_.end(), slot), view_.end());
    store_.Release(slot);
    RebuildRowIndex();
    // The cursor keeps its index, which lands on the following record. Example: 3 rows, delete row
    // 2, cursor min(2, 1) = 1, the new last row.
    cursor_ = view_.empty() ? NoRow : std::min(row, int(view_.size()) - 1);
    bof_ = eof_ = view_.empty();
    Notify([this, row](data::DataSetListener *l) { l->RowsRemoved(this, row, 1); });
    // With no record left, the released slot is passed as the one to keep.
    const Slot next = cursor_ >= 0 ? CurrentSlot() : slot;
    if (!RecordsChanged(next)) {
        const int now = cursor_;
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
    // Only in browse with a current record, so an edit buffer is never overwritten.
    if (state_ != dsBrowse || cursor_ < 0)
        return;
    const Slot slot = CurrentSlot();
    std::vector<QVariant> values(fields_.size());
    for (size_t i = 0; i < fields_.size(); ++i)
        values[i] = store_.Get(slot, int(i));
    // values holds the stored values on entry; false means the source cannot re-read, and the
    // record is left as it was.
    if (!DoFetchRecord(values))
        return;
    for (size_t i = 0; i < fields_.size() && i < values.size(); ++i) {
        try {
            // A fetched value that fails conversion leaves the stored value in place.
            store_.Set(slot, int(i), data::NormalizeStoredValue(fields_[i]->DataType(), values[i]));
        } catch (const EDatabaseError &) {
        }
    }
    if (!RecordsChanged(slot)) {
        const int row = cursor_;
        Notify([this, row](data::DataSetListener *l) {
            l->RowChanged(this, row);
            l->FieldChanged(this, nullptr);
        });
    }
}
