// Moving the cursor of a TDataSet: first/last/next/prior, record numbers, locating by field values and
// bookmarks.

#include "platform/data/DataErrors.h"
#include "platform/data/FieldValue.h"
#include "platform/data/TDataSet.h"

#include <algorithm>

// The flags are always set, but listeners are told only when the row number actually changes.
void TDataSet::MoveCursorTo(int row, bool bof, bool eof)
{
    const int oldRow = m_cursor;
    m_cursor = row;
    m_bof = bof;
    m_eof = eof;
    if (oldRow != row)
        Notify([this, oldRow, row](data::DataSetListener *l) { l->CurrentRowMoved(this, oldRow, row); });
}

void TDataSet::GotoSlot(Slot slot)
{
    // A slot that is not in the view, for example one under a collapsed node, leaves the cursor
    // where it is.
    const int row = RowOfSlot(slot);
    if (row >= 0)
        MoveCursorTo(row, false, false);
}

void TDataSet::First()
{
    CheckActive();
    CheckBrowseMode();
    Fire(BeforeScroll);
    // On an empty view the cursor becomes NoRow with both flags set.
    MoveCursorTo(m_view.empty() ? NoRow : 0, true, m_view.empty());
    Fire(AfterScroll);
}

void TDataSet::Last()
{
    CheckActive();
    CheckBrowseMode();
    Fire(BeforeScroll);
    MoveCursorTo(m_view.empty() ? NoRow : int(m_view.size()) - 1, m_view.empty(), true);
    Fire(AfterScroll);
}

int TDataSet::MoveBy(int distance)
{
    CheckActive();
    CheckBrowseMode();
    Fire(BeforeScroll);
    int moved = 0;
    if (m_view.empty()) {
        MoveCursorTo(NoRow, true, true);
    } else if (distance != 0) {
        const int last = int(m_view.size()) - 1;
        // The target is clamped, and the return value is the distance actually moved. With 5 rows,
        // a cursor on 3 and MoveBy(4), the target is 4, the result is 1 and the end flag is set.
        const int target = std::clamp(m_cursor + distance, 0, last);
        moved = target - m_cursor;
        const bool hitEnd = distance > 0 && moved < distance;
        const bool hitStart = distance < 0 && moved > distance;
        MoveCursorTo(target, hitStart, hitEnd);
    }
    // A distance of 0 moves nothing but still fires both scroll events.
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
    // Record numbers start at 1. An out-of-range number or the current record returns at once,
    // without posting any edit or firing events.
    if (recNo < 1 || recNo > int(m_view.size()) || recNo - 1 == m_cursor)
        return;
    CheckBrowseMode();
    Fire(BeforeScroll);
    MoveCursorTo(recNo - 1, false, false);
    Fire(AfterScroll);
}

// Returns a slot, not a row, or -1. Each value is normalized to its field's type once and turned
// into a probe before any record is tested.
int TDataSet::FindSlot(const std::vector<int> &fields, const QVariantList &values, TLocateOptions options) const
{
    std::vector<data::RecordStore::Probe> probes;
    probes.reserve(fields.size());
    for (size_t i = 0; i < fields.size(); ++i) {
        QVariant normalized;
        try {
            normalized = data::NormalizeValue(m_fields[size_t(fields[i])]->DataType(), values[qsizetype(i)]);
        } catch (const EDatabaseError &) {
            return -1; // a value the field cannot hold matches no record
        }
        probes.push_back(m_store.MakeProbe(fields[i], normalized));
    }
    const bool ci = options & loCaseInsensitive;
    const bool partial = options & loPartialKey;
    auto matches = [&](Slot slot) {
        // A record that is still being inserted never matches.
        if (IsPendingInsert(slot))
            return false;
        for (size_t i = 0; i < fields.size(); ++i) {
            if (!m_store.Matches(slot, fields[i], probes[i], ci, partial))
                return false;
        }
        return true;
    };
    // Visible records first, in the order shown; then those under collapsed nodes.
    for (Slot slot : m_view) {
        if (matches(slot))
            return int(slot);
    }
    // The second pass runs only when some records are hidden from the view.
    if (m_view.size() != m_order.size()) {
        for (Slot slot : m_order) {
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
    // A single key field takes a bare value. Several fields need a list with one value per field,
    // such as "A;B" with {1, "x"}.
    if (fields.size() == 1 && keyValues.metaType().id() != QMetaType::QVariantList)
        values.append(keyValues);
    else
        values = keyValues.toList();
    if (values.size() != qsizetype(fields.size()))
        throw EDatabaseError(QStringLiteral("%1: 查找的字段和值的个数不一致").arg(m_name));
    // BeforeScroll fires before the search, so a failed search returns false without AfterScroll
    // and with the cursor unmoved.
    Fire(BeforeScroll);
    const int found = FindSlot(fields, values, options);
    if (found < 0)
        return false;
    // The record is revealed first so that it has a row GotoSlot can move to.
    RevealSlot(Slot(found));
    GotoSlot(Slot(found));
    m_bof = m_eof = false;
    Fire(AfterScroll);
    return true;
}

TBookmark TDataSet::GetBookmark() const
{
    TBookmark mark;
    if (!Active() || m_cursor < 0)
        return mark;
    // During an edit or insert, the bookmark names the record being edited.
    const Slot slot = m_state == dsEdit || m_state == dsInsert ? m_editSlot : CurrentSlot();
    mark.epoch = m_epoch;
    mark.slot = slot;
    mark.generation = m_store.Generation(slot);
    // Key field values are kept as well so the record can be found again after a reload; names
    // that are not fields are skipped.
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
    // Within the same epoch the slot must be live and have the same generation, so a released slot
    // reused for another record is refused. In a later epoch the record is looked up by key
    // values, exactly and with case.
    if (mark.epoch == epoch)
        return store.IsLive(mark.slot) && store.Generation(mark.slot) == mark.generation ? int(mark.slot) : -1;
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
    int slot = ResolveBookmark(*this, mark, m_epoch, m_store,
                               [this](const std::vector<int> &f, const QVariantList &v) { return FindSlot(f, v, 0); });
    // Any slot that resolves but belongs to a record still being inserted counts as invalid.
    return slot >= 0 && !IsPendingInsert(Slot(slot));
}

void TDataSet::GotoBookmark(const TBookmark &mark)
{
    CheckActive();
    CheckBrowseMode();
    // The bookmark is resolved after any pending edit is posted or cancelled, and an unresolved
    // bookmark raises before BeforeScroll fires.
    const int slot =
        ResolveBookmark(*this, mark, m_epoch, m_store,
                        [this](const std::vector<int> &f, const QVariantList &v) { return FindSlot(f, v, 0); });
    if (slot < 0)
        throw EDatabaseError(QStringLiteral("%1: 记录已不存在").arg(m_name));
    Fire(BeforeScroll);
    RevealSlot(Slot(slot));
    GotoSlot(Slot(slot));
    m_bof = m_eof = false;
    Fire(AfterScroll);
}
