/*
 * Keeps a dataset's rows by column in typed vectors with a null flag per cell, and converts values
 * into and out of them. Set takes normalised values, Load takes engine cells through a CellReader,
 * and Get returns normalised values. Decimals live as thousandths in 64-bit integers and
 * date-times as milliseconds, with side maps holding decimal cells the integers cannot represent
 * as read. Slots come from Allocate and go back through Release, which clears them and bumps their
 * generation. Reset must come first, to set the column types.
 */
#include "platform/data/RecordStore.h"

#include "platform/data/DataErrors.h"
#include "platform/data/DateTimeValue.h"
#include "platform/data/Decimal.h"
#include "platform/data/FieldValue.h"

#include <cmath>

namespace data {

namespace {

constexpr std::int64_t MsPerDay = 86'400'000;
constexpr std::int64_t UnixEpochJulianDay = 2440588;

bool IsIntStorage(TFieldType type)
{
    // These five types share 64-bit integer storage. ftFloat and ftBlob have their own vectors,
    // and every other type is kept as text.
    return type == ftInteger || type == ftLargeint || type == ftBCD || type == ftBoolean || type == ftDateTime;
}

template <typename T>
int Sign(const T &a, const T &b)
{
    return a < b ? -1 : (b < a ? 1 : 0);
}

} // namespace

void RecordStore::Reset(const std::vector<TFieldType> &types)
{
    columns_.clear();
    columns_.resize(types.size());
    for (size_t i = 0; i < types.size(); ++i) {
        Column &c = columns_[i];
        c.type = types[i];
        if (IsIntStorage(types[i]))
            c.storage = Storage::Int;
        else if (types[i] == ftFloat)
            c.storage = Storage::Float;
        else if (types[i] == ftBlob)
            c.storage = Storage::Blob;
        else
            c.storage = Storage::Text;
    }
    // Every slot, free slot and generation is dropped, so slot numbers start again at 0.
    live_.clear();
    generation_.clear();
    free_.clear();
    liveCount_ = 0;
}

void RecordStore::Grow(std::size_t count)
{
    // New cells start Null with zeroed values, which is how a freshly allocated row must read.
    live_.resize(count, 0);
    generation_.resize(count, 0);
    for (Column &c : columns_) {
        c.nulls.resize(count, 1);
        switch (c.storage) {
        case Storage::Int: c.ints.resize(count, 0); break;
        case Storage::Float: c.floats.resize(count, 0.0); break;
        case Storage::Text: c.texts.resize(count); break;
        case Storage::Blob: c.blobs.resize(count); break;
        }
    }
}

RecordStore::Slot RecordStore::Allocate()
{
    Slot slot;
    // The most recently released slot is reused first, and its cells were already cleared to Null
    // by Release.
    if (!free_.empty()) {
        slot = free_.back();
        free_.pop_back();
    } else {
        slot = Slot(live_.size());
        Grow(live_.size() + 1);
    }
    live_[slot] = 1;
    ++liveCount_;
    return slot;
}

void RecordStore::Release(Slot slot)
{
    // Releasing a slot that is not live does nothing, so a second release cannot put it on the
    // free list twice.
    if (!IsLive(slot))
        return;
    for (int c = 0; c < ColumnCount(); ++c)
        ClearCell(slot, c);
    live_[slot] = 0;
    // Once the slot is reused, a bookmark holding the old generation no longer matches it.
    ++generation_[slot];
    --liveCount_;
    free_.push_back(slot);
}

void RecordStore::ClearCell(Slot slot, int column)
{
    Column &c = columns_[size_t(column)];
    c.nulls[slot] = 1;
    switch (c.storage) {
    // Integer columns also drop any decimal side entry, so a later Get cannot return a stale real
    // or text.
    case Storage::Int:
        c.ints[slot] = 0;
        c.beyond.erase(slot);
        c.storedTexts.erase(slot);
        break;
    case Storage::Float: c.floats[slot] = 0; break;
    case Storage::Text: c.texts[slot] = QString(); break;
    case Storage::Blob: c.blobs[slot] = QByteArray(); break;
    }
}

QVariant RecordStore::Get(Slot slot, int column) const
{
    const Column &c = columns_[size_t(column)];
    if (c.nulls[slot])
        return {};
    switch (c.type) {
    case ftInteger:
    case ftLargeint: return qlonglong(c.ints[slot]);
    case ftBCD:
        // The empty checks skip the hash lookups for the usual column that has no side entries. A
        // kept real is looked up before a kept text.
        if (!c.beyond.empty()) {
            if (auto beyond = c.beyond.find(slot); beyond != c.beyond.end())
                return beyond->second;
        }
        if (!c.storedTexts.empty()) {
            if (auto text = c.storedTexts.find(slot); text != c.storedTexts.end())
                return text->second;
        }
        return DecimalVariant(Decimal::FromThousandths(c.ints[slot]));
    case ftBoolean: return c.ints[slot] != 0;
    case ftDateTime: return MsToDateTime(c.ints[slot]);
    case ftFloat: return c.floats[slot];
    case ftBlob: return c.blobs[slot];
    default: return c.texts[slot];
    }
}

void RecordStore::Set(Slot slot, int column, const QVariant &normalized)
{
    Column &c = columns_[size_t(column)];
    if (IsNullValue(normalized)) {
        ClearCell(slot, column);
        return;
    }
    c.nulls[slot] = 0;
    switch (c.type) {
    case ftInteger:
    case ftLargeint: c.ints[slot] = normalized.toLongLong(); break;
    case ftBCD: {
        // A figure the decimals hold replaces any kept real or text. A text that is no decimal is
        // kept as it stands. Anything else is taken as a real, which may keep the real beside its
        // rounded figure.
        if (auto d = DecimalFromVariant(normalized)) {
            c.ints[slot] = d->Thousandths();
            c.beyond.erase(slot);
            c.storedTexts.erase(slot);
        } else if (normalized.metaType().id() == QMetaType::QString) {
            SetStoredText(c, slot, normalized.toString());
        } else {
            SetDecimalFromReal(c, slot, normalized.toDouble());
        }
        break;
    }
    case ftBoolean: c.ints[slot] = normalized.toBool() ? 1 : 0; break;
    case ftDateTime: c.ints[slot] = DateTimeToMs(normalized.toDateTime()); break;
    case ftFloat: c.floats[slot] = normalized.toDouble(); break;
    case ftBlob: c.blobs[slot] = normalized.toByteArray(); break;
    default: c.texts[slot] = normalized.toString(); break;
    }
}

void RecordStore::Load(Slot slot, int column, const CellReader &reader, int source)
{
    Column &c = columns_[size_t(column)];
    const CellReader::Kind kind = reader.CellKind(source);
    // Cells are converted by the kind the engine reports for each cell, so one column can mix
    // integers, reals and texts across rows.
    if (kind == CellReader::Kind::Null) {
        ClearCell(slot, column);
        return;
    }
    c.nulls[slot] = 0;
    switch (c.type) {
    case ftInteger:
    case ftLargeint: c.ints[slot] = reader.CellInt(source); return;
    case ftBCD:
        // An integer is taken exactly only while its thousandths fit the decimals' range. A larger
        // one goes through the real path below, which keeps it beside the clamped figure.
        if (kind == CellReader::Kind::Integer
            && std::abs(reader.CellInt(source)) <= Decimal::MaxThousandths / Decimal::Unit) {
            c.ints[slot] = Decimal::FromInt(reader.CellInt(source)).Thousandths();
            c.beyond.erase(slot);
        } else if (kind == CellReader::Kind::Text) {
            const QString text = reader.CellText(source);
            if (auto d = Decimal::Parse(text)) {
                c.ints[slot] = d->Thousandths();
                c.beyond.erase(slot);
                c.storedTexts.erase(slot);
            } else {
                SetStoredText(c, slot, text);
            }
        } else {
            SetDecimalFromReal(c, slot, reader.CellFloat(source));
        }
        return;
    case ftBoolean:
        // A text goes through NormalizeValue, which raises EDatabaseError for a text that is no
        // Boolean. A number is true when it is non-zero.
        if (kind == CellReader::Kind::Text) {
            QVariant b = NormalizeValue(ftBoolean, reader.CellText(source));
            c.ints[slot] = b.toBool() ? 1 : 0;
        } else {
            c.ints[slot] = reader.CellFloat(source) != 0.0 ? 1 : 0;
        }
        return;
    case ftDateTime:
        if (kind == CellReader::Kind::Text) {
            auto dt = ParseDateTime(reader.CellText(source));
            // A date-time text that does not parse loads as Null instead of failing the load.
            if (!dt) {
                ClearCell(slot, column);
                return;
            }
            c.ints[slot] = DateTimeToMs(*dt);
        } else if (kind == CellReader::Kind::Integer) {
            // An integer counts seconds since the Unix epoch. Adding 2440588 days puts it on the
            // same day scale as the real branch below.
            c.ints[slot] = UnixEpochJulianDay * MsPerDay + reader.CellInt(source) * 1000;
        } else {
            // A real counts Julian days, which begin at noon. Adding half a day moves it onto the
            // midnight-based scale, so 2440587.5 gives exactly 2440588 days, the same value that
            // an integer 0 gives above.
            c.ints[slot] = std::int64_t(std::llround((reader.CellFloat(source) + 0.5) * double(MsPerDay)));
        }
        return;
    case ftFloat: c.floats[slot] = reader.CellFloat(source); return;
    case ftBlob: c.blobs[slot] = reader.CellBlob(source); return;
    default: c.texts[slot] = reader.CellText(source); return;
    }
}

// Get looks up a kept real before a kept text, so the real is erased here for the text to show.
void RecordStore::SetStoredText(Column &c, Slot slot, const QString &text)
{
    // Not a number: kept as the package holds it, so that it shows and a save that does not touch it
    // writes it back unchanged; it orders as 0.
    c.beyond.erase(slot);
    c.ints[slot] = 0;
    c.storedTexts[slot] = text;
}

void RecordStore::SetDecimalFromReal(Column &c, Slot slot, double value)
{
    c.beyond.erase(slot);
    c.storedTexts.erase(slot);
    try {
        const Decimal figure = Decimal::FromDouble(value);
        c.ints[slot] = figure.Thousandths();
        // More places or digits than the decimals hold (0.0005 put there by another program): the
        // real is kept as read, so that a save that does not touch it writes it back unchanged.
        if (figure.ToDouble() != value)
            c.beyond[slot] = value;
    } catch (const EDatabaseError &) {
        // Kept as the package holds it, so that it shows and can be corrected; a save refuses it.
        if (!std::isfinite(value))
            throw;
        // A finite real out of range clamps the integer to the end of the range on its side, so it
        // orders beyond every held figure, while the real itself is kept. Infinities and NaN
        // re-raise the error.
        c.ints[slot] = value < 0 ? -Decimal::MaxThousandths : Decimal::MaxThousandths;
        c.beyond[slot] = value;
    }
}

bool RecordStore::HasRawInt(int column) const
{
    return columns_[size_t(column)].storage == Storage::Int;
}

int RecordStore::Compare(Slot a, Slot b, int column, bool caseInsensitive) const
{
    const Column &c = columns_[size_t(column)];
    const bool an = c.nulls[a], bn = c.nulls[b];
    // Null orders before any value and equals Null.
    if (an || bn)
        return an == bn ? 0 : (an ? -1 : 1);
    switch (c.storage) {
    case Storage::Int: return Sign(c.ints[a], c.ints[b]);
    case Storage::Float: return Sign(c.floats[a], c.floats[b]);
    case Storage::Blob: return Sign(c.blobs[a], c.blobs[b]);
    case Storage::Text: {
        int r = c.texts[a].compare(c.texts[b], caseInsensitive ? Qt::CaseInsensitive : Qt::CaseSensitive);
        return r < 0 ? -1 : (r > 0 ? 1 : 0);
    }
    }
    return 0;
}

RecordStore::Probe RecordStore::MakeProbe(int column, const QVariant &normalized) const
{
    Probe probe;
    if (IsNullValue(normalized))
        return probe;
    probe.isNull = false;
    const Column &c = columns_[size_t(column)];
    switch (c.storage) {
    case Storage::Int:
        switch (c.type) {
        case ftBCD: {
            auto d = DecimalFromVariant(normalized);
            // A decimal probe is converted the same way as a stored figure, so it compares with a
            // cell's integer. FromDouble may raise for a real beyond the range.
            probe.raw = d ? d->Thousandths() : Decimal::FromDouble(normalized.toDouble()).Thousandths();
            break;
        }
        case ftBoolean: probe.raw = normalized.toBool() ? 1 : 0; break;
        case ftDateTime: probe.raw = DateTimeToMs(normalized.toDateTime()); break;
        default: probe.raw = normalized.toLongLong(); break;
        }
        break;
    case Storage::Float: probe.number = normalized.toDouble(); break;
    case Storage::Text: probe.text = normalized.toString(); break;
    case Storage::Blob: probe.blob = normalized.toByteArray(); break;
    }
    return probe;
}

bool RecordStore::Matches(Slot slot, int column, const Probe &probe, bool caseInsensitive, bool partial) const
{
    const Column &c = columns_[size_t(column)];
    // A Null on either side matches only when both sides are Null.
    if (c.nulls[slot] || probe.isNull)
        return bool(c.nulls[slot]) == probe.isNull;
    switch (c.storage) {
    // Integer-stored cells compare raw, so a decimal cell kept with a real matches its rounded or
    // clamped integer, not the real.
    case Storage::Int: return c.ints[slot] == probe.raw;
    case Storage::Float: return c.floats[slot] == probe.number;
    case Storage::Blob: return c.blobs[slot] == probe.blob;
    case Storage::Text: {
        const Qt::CaseSensitivity cs = caseInsensitive ? Qt::CaseInsensitive : Qt::CaseSensitive;
        // Partial matching applies only to text storage; numbers and blobs always need equality.
        return partial ? c.texts[slot].startsWith(probe.text, cs) : c.texts[slot].compare(probe.text, cs) == 0;
    }
    }
    return false;
}

std::size_t RecordStore::BytesUsed() const
{
    // An estimate built from vector capacities. Each non-null text or blob adds two pointers of
    // header plus its capacity and terminator, counted in UTF-16 units for texts.
    std::size_t bytes =
        live_.capacity() + generation_.capacity() * sizeof(std::uint32_t) + free_.capacity() * sizeof(Slot);
    for (const Column &c : columns_) {
        bytes += c.nulls.capacity() + c.ints.capacity() * sizeof(std::int64_t) + c.floats.capacity() * sizeof(double)
                 + c.texts.capacity() * sizeof(QString) + c.blobs.capacity() * sizeof(QByteArray);
        for (const QString &t : c.texts) {
            if (!t.isNull())
                bytes += sizeof(void *) * 2 + size_t(t.capacity() + 1) * sizeof(char16_t);
        }
        for (const QByteArray &b : c.blobs) {
            if (!b.isNull())
                bytes += sizeof(void *) * 2 + size_t(b.capacity() + 1);
        }
    }
    return bytes;
}

} // namespace data
