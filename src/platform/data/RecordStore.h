#pragma once
// Row storage of a dataset, kept by column: one typed vector per field (64-bit numbers for integers,
// decimals, Booleans and date-times; doubles; texts) and a null flag per cell. A row is a slot number;
// slots of deleted rows are reused, and each slot carries a generation so that a bookmark to a deleted
// row is recognised as stale. Loading 100,000 rows costs only the growth of these vectors and the
// texts themselves.

#include "platform/data/CellReader.h"
#include "platform/data/FieldType.h"

#include <QByteArray>
#include <QString>
#include <QVariant>

#include <cstdint>
#include <unordered_map>
#include <vector>

namespace data {

class RecordStore
{
public:
    using Slot = std::uint32_t;

    void Reset(const std::vector<TFieldType> &types);
    int ColumnCount() const { return int(columns_.size()); }
    TFieldType ColumnType(int column) const { return columns_[size_t(column)].type; }

    Slot Allocate();
    void Release(Slot slot);
    bool IsLive(Slot slot) const { return slot < live_.size() && live_[slot]; }
    std::uint32_t Generation(Slot slot) const { return slot < generation_.size() ? generation_[slot] : 0; }
    std::size_t LiveCount() const { return liveCount_; }
    // One past the highest slot ever handed out.
    std::size_t SlotCount() const { return live_.size(); }

    bool IsNull(Slot slot, int column) const { return columns_[size_t(column)].nulls[slot] != 0; }
    // Normalised value (FieldValue.h).
    QVariant Get(Slot slot, int column) const;
    void Set(Slot slot, int column, const QVariant &normalized);
    // The cell from an engine row, converted to the column's type.
    void Load(Slot slot, int column, const CellReader &reader, int sourceColumn);
    // Integer-like columns (integers, decimals, Booleans, date-times) hand out their raw 64 bits, for
    // fast keys and comparisons.
    bool HasRawInt(int column) const;
    std::int64_t RawInt(Slot slot, int column) const { return columns_[size_t(column)].ints[slot]; }
    int Compare(Slot a, Slot b, int column, bool caseInsensitive) const;

    // A value prepared once for comparing against many cells of one column (locating).
    struct Probe
    {
        bool isNull = true;
        std::int64_t raw = 0;
        double number = 0;
        QString text;
        QByteArray blob;
    };
    Probe MakeProbe(int column, const QVariant &normalized) const;
    // Equal to the probe; texts optionally ignoring case, or only the probe's leading part (partial).
    bool Matches(Slot slot, int column, const Probe &probe, bool caseInsensitive, bool partial) const;

    // Bytes held by the row storage, texts included.
    std::size_t BytesUsed() const;

private:
    enum class Storage { Int, Float, Text, Blob };
    struct Column
    {
        TFieldType type = ftUnknown;
        Storage storage = Storage::Text;
        std::vector<std::int64_t> ints;
        std::vector<double> floats;
        std::vector<QString> texts;
        std::vector<QByteArray> blobs;
        std::vector<std::uint8_t> nulls;
        // Decimal cells whose real the decimals do not hold exactly, as read: beyond their range (the
        // integer stands at the range's end, for ordering) or with more places or digits than they
        // keep (the integer is the rounded figure).
        std::unordered_map<Slot, double> beyond;
        // Decimal cells in which another program put text that is no number, as read; integer 0.
        std::unordered_map<Slot, QString> storedTexts;
    };
    static void SetStoredText(Column &c, Slot slot, const QString &text);
    static void SetDecimalFromReal(Column &c, Slot slot, double value);
    void Grow(std::size_t count);
    void ClearCell(Slot slot, int column);

    std::vector<Column> columns_;
    std::vector<std::uint8_t> live_;
    std::vector<std::uint32_t> generation_;
    std::vector<Slot> free_;
    std::size_t liveCount_ = 0;
};

} // namespace data
