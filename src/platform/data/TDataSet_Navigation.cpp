// Moving the cursor of a TDataSet: first/last/next/prior, record numbers, locating by field values and
// bookmarks.

#include "platform/data/DataErrors.h"
#include "platform/data/FieldValue.h"
#include "platform/data/TDataSet.h"

#include <algorithm>

void TDataSet::MoveCursorTo(int row, bool bof, bool eof)
{
    // The Bof and Eof flags are set on every call, but listeners hear only of a real row change.
    const int oldRow = cursor_;
    cursor_ = row;
    bof_ = bof;
    eof_ = eof;
    if (oldRow != row)
        Notify([this, oldRow, row](data::DataSetListener *l) { l->CurrentRowMoved(this, oldRow, row); });
}

void TDataSet::GotoSlot(Slot slot)
{
    // A slot that is hidden or gone leaves the cursor where it is.
    const int row = RowOfSlot(slot);
    if (row >= 0)
        MoveCursorTo(row, false, false);
}

void TDataSet::First()
{
    CheckActive();
    CheckBrowseMode();
    Fire(BeforeScroll);
    // On an empty view the cursor is NoRow and both Bof and Eof are true.
    MoveCursorTo(view_.empty() ? NoRow : 0, true, view_.empty());
    Fire(AfterScroll);
}

void TDataSet::Last()
{
    CheckActive();
    CheckBrowseMode();
    Fire(BeforeScroll);
    MoveCursorTo(view_.empty() ? NoRow : int(view_.size()) - 1, view_.empty(), true);
    Fire(AfterScroll);
}

int TDataSet::MoveBy(int distance)
{
    CheckActive();
    CheckBrowseMode();
    Fire(BeforeScroll);
    int moved = 0;
    if (view_.empty()) {
        MoveCursorTo(NoRow, true, true);
    } else if (distance != 0) {
        const int last = int(view_.size()) - 1;
        // Example: 5 rows, cursor 3, MoveBy(4): target clamp(7, 0, 4) = 4, so moved is 1 and Eof
        // is set. MoveBy(0) keeps the flags but still fires the scroll events.
        const int target = std::clamp(cursor_ + distance, 0, last);
        moved = target - cursor_;
        // Eof is set only when the full distance could not be moved. A Next from row 3 of 5 lands
        // on row 4 with Eof false; the next Next moves 0 and sets it.
        const bool hitEnd = distance > 0 && moved < distance;
        const bool hitStart = distance < 0 && moved > distance;
        MoveCursorTo(target, hitStart, hitEnd);
    }
    Fire(AfterScroll);
    return moved;
}

void TDataSet::Next()
{
    MoveBy(1);
}

void TDataSet::Prior()
{
    MoveBy(-1);
}

void TDataSet::SetRecNo(int recNo)
{
    CheckActive();
    // A number out of range, or the current one, is ignored without events.
    if (recNo < 1 || recNo > int(view_.size()) || recNo - 1 == cursor_)
        return;
    CheckBrowseMode();
    Fire(BeforeScroll);
    MoveCursorTo(recNo - 1, false, false);
    Fire(AfterScroll);
}

int TDataSet::FindSlot(const std::vector<int> &fields, const QVariantList &values, TLocateOptions options) const
{
    std::vector<data::RecordStore::Probe> probes;
    probes.reserve(fields.size());
    for (size_t i = 0; i < fields.size(); ++i) {
        QVariant normalized;
        try {
            // Probes hold values in the field's type, so matching compares like with like.
            normalized = data::NormalizeValue(fields_[size_t(fields[i])]->DataType(), values[qsizetype(i)]);
        } catch (const EDatabaseError &) {
            return -1; // a value the field cannot hold matches no record
        }
        probes.push_back(store_.MakeProbe(fields[i], normalized));
    }
    const bool ci = options & loCaseInsensitive;
    const bool partial = options & loPartialKey;
    auto matches = [&](Slot slot) {
        if (IsPendingInsert(slot))
            return false;
        for (size_t i = 0; i < fields.size(); ++i) {
            if (!store_.Matches(slot, fields[i], probes[i], ci, partial))
                return false;
        }
        return true;
    };
    // Visible records first, in the order shown; then those under collapsed nodes.
    for (Slot slot : view_) {
        if (matches(slot))
            return int(slot);
    }
    // The loop over hidden records runs only when some records are hidden.
    if (view_.size() != order_.size()) {
        for (Slot slot : order_) {
            if (RowOfSlot(slot) < 0 && matches(slot))
                return int(slot);
        }
    }
    return -1;
}

bool TDataSet::Locate(const QString &keyFields, const QVariant &keyValues, TLocateOptions options)
{
    CheckActive();
    CheckBrowseMode();
    std::vector<int> fields;
    for (const QString &name : keyFields.split(u';', Qt::SkipEmptyParts)) {
        if (!name.trimmed().isEmpty())
            fields.push_back(FieldByName(name.trimmed())->Index());
    }
    if (fields.empty())
        return false;
    QVariantList values;
    // One field with a non-list value is wrapped in a list. Otherwise a list is expected, one
    // value per field: "A;B" with {1, 2}.
    if (fields.size() == 1 && keyValues.metaType().id() != QMetaType::QVariantList)
        values.append(keyValues);
    else
        values = keyValues.toList();
    if (values.size() != qsizetype(fields.size()))
        throw EDatabaseError(QStringLiteral("%1: 查找的字段和值的个数不一致").arg(name_));
    // BeforeScroll fires even when nothing is found; AfterScroll fires only on success.
    Fire(BeforeScroll);
    const int found = FindSlot(fields, values, options);
    if (found < 0)
        return false;
    // A record under collapsed nodes is made visible before the check below.
    RevealSlot(Slot(found));
    // A record a filter hides is not there for the caller.
    if (RowOfSlot(Slot(found)) < 0)
        return false;
    GotoSlot(Slot(found));
    bof_ = eof_ = false;
    Fire(AfterScroll);
    return true;
}

TBookmark TDataSet::GetBookmark() const
{
    TBookmark mark;
    if (!Active() || cursor_ < 0)
        return mark;
    // While a record is in edit, the bookmark stands for the edited record.
    const Slot slot = state_ == dsEdit || state_ == dsInsert ? editSlot_ : CurrentSlot();
    mark.epoch = epoch_;
    mark.slot = slot;
    // The generation tells this record apart from a later record that reuses the slot.
    mark.generation = store_.Generation(slot);
    for (const QString &name : BookmarkKeyFields()) {
        if (TField *f = FindField(name)) {
            mark.keyFields.append(f->FieldName());
            mark.keyValues.append(FieldValue(f->Index()));
        }
    }
    return mark;
}

namespace {

// The slot a bookmark stands for now, or -1.
int ResolveBookmark(const TDataSet &set, const TBookmark &mark, std::uint64_t epoch, const data::RecordStore &store,
                    const std::function<int(const std::vector<int> &, const QVariantList &)> &find)
{
    if (mark.IsEmpty() || !set.Active())
        return -1;
    // In the same epoch, the slot must still be live and have the same generation. A reused slot
    // fails here.
    if (mark.epoch == epoch)
        return store.IsLive(mark.slot) && store.Generation(mark.slot) == mark.generation ? int(mark.slot) : -1;
    // From another epoch, a bookmark without key fields never resolves.
    if (mark.keyFields.isEmpty())
        return -1;
    std::vector<int> fields;
    for (const QString &name : mark.keyFields) {
        TField *f = set.FindField(name);
        if (!f)
            return -1;
        fields.push_back(f->Index());
    }
    return find(fields, mark.keyValues);
}

} // namespace

bool TDataSet::BookmarkValid(const TBookmark &mark) const
{
    int slot = ResolveBookmark(*this, mark, epoch_, store_,
                               [this](const std::vector<int> &f, const QVariantList &v) { return FindSlot(f, v, 0); });
    // The placeholder of a pending insert is not a valid bookmark target.
    return slot >= 0 && !IsPendingInsert(Slot(slot));
}

void TDataSet::GotoBookmark(const TBookmark &mark)
{
    CheckActive();
    CheckBrowseMode();
    const int slot =
        ResolveBookmark(*this, mark, epoch_, store_,
                        [this](const std::vector<int> &f, const QVariantList &v) { return FindSlot(f, v, 0); });
    // Raises before any scroll event fires.
    if (slot < 0)
        throw EDatabaseError(QStringLiteral("%1: 记录已不存在").arg(name_));
    Fire(BeforeScroll);
    RevealSlot(Slot(slot));
    GotoSlot(Slot(slot));
    bof_ = eof_ = false;
    Fire(AfterScroll);
}
