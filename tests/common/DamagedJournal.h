// Damage done on purpose to a rollback journal that a crash left: the ways a disk or a copy can spoil
// records the journal's first header counts as synced, and one the engine itself can leave (a torn
// record after the counted ones).
#pragma once

#include <cstdint>
#include <stdexcept>
#include <string>

namespace journaldamage {

enum class Damage {
    CutInsideCountedRecord,     // the file ends inside a record the header counts
    FlippedByteInCountedRecord, // one byte of a counted record's page image changed
    FlippedByteAfterCount,      // one byte changed in a record that no header counts yet
};

inline const char *Name(Damage damage)
{
    switch (damage) {
    case Damage::CutInsideCountedRecord: return "cut inside a counted record";
    case Damage::FlippedByteInCountedRecord: return "a byte flipped in a counted record";
    case Damage::FlippedByteAfterCount: return "a byte flipped in a record no header counts";
    }
    return "";
}

inline std::uint32_t BigEndian32(const std::string &bytes, std::size_t at)
{
    return std::uint32_t(std::uint8_t(bytes[at])) << 24 | std::uint32_t(std::uint8_t(bytes[at + 1])) << 16
           | std::uint32_t(std::uint8_t(bytes[at + 2])) << 8 | std::uint32_t(std::uint8_t(bytes[at + 3]));
}

// Calls visit(header offset, counted records) for each synced segment of the journal (a header on a
// sector boundary, then its records). Returns where the first segment that is not synced begins (its
// header still zeros, or counting none), 0 when there is none.
template <typename Visit>
std::size_t WalkSegments(const std::string &journal, Visit visit)
{
    if (journal.size() < 28)
        return 0;
    const std::size_t sector = BigEndian32(journal, 20);
    const std::size_t recordSize = BigEndian32(journal, 24) + 8;
    const std::string magic = journal.substr(0, 8);
    for (std::size_t header = 0; header + sector <= journal.size();) {
        const std::uint32_t counted = BigEndian32(journal, header + 8);
        if (journal.compare(header, 8, magic) != 0)
            return counted == 0 && header > 0 ? header : 0;
        if (counted == 0)
            return header;
        if (counted == 0xffffffffu)
            return 0;
        visit(header, counted);
        const std::size_t end = header + sector + counted * recordSize;
        header = (end + sector - 1) / sector * sector;
    }
    return 0;
}

// The records the journal's headers count as synced, over all its segments.
inline std::uint32_t CountedRecords(const std::string &journal)
{
    std::uint32_t total = 0;
    WalkSegments(journal, [&](std::size_t, std::uint32_t counted) { total += counted; });
    return total;
}

// Where counted record `record` (0-based, over all segments) begins, 0 when there is none.
inline std::size_t CountedRecordAt(const std::string &journal, std::uint32_t record)
{
    const std::size_t sector = BigEndian32(journal, 20);
    const std::size_t recordSize = BigEndian32(journal, 24) + 8;
    std::size_t found = 0;
    WalkSegments(journal, [&](std::size_t header, std::uint32_t counted) {
        if (found == 0 && record < counted)
            found = header + sector + record * recordSize;
        else if (found == 0)
            record -= counted;
    });
    return found;
}

// Where the records after the last synced segment begin (written after the last sync, so a crash may tear
// them), or 0 when there are none.
inline std::size_t UncountedRecords(const std::string &journal)
{
    const std::size_t header = WalkSegments(journal, [](std::size_t, std::uint32_t) {});
    const std::size_t sector = BigEndian32(journal, 20);
    return header + sector + BigEndian32(journal, 24) + 8 <= journal.size() && header != 0 ? header + sector : 0;
}

// The journal with the damage done: `record` (0-based, counted over all segments) is the counted record
// that is cut or changed. Throws when the journal has no such record.
inline std::string Damaged(std::string journal, Damage damage, std::uint32_t record)
{
    const std::size_t pageSize = journal.size() < 28 ? 0 : BigEndian32(journal, 24);
    const std::size_t at =
        damage == Damage::FlippedByteAfterCount ? UncountedRecords(journal) : CountedRecordAt(journal, record);
    if (at == 0 || at + pageSize + 8 > journal.size())
        throw std::runtime_error("the journal holds no such record");
    if (damage == Damage::CutInsideCountedRecord)
        journal.resize(at + 4 + pageSize / 2);
    else
        journal[at + 4 + pageSize / 2] = static_cast<char>(journal[at + 4 + pageSize / 2] ^ 0x20);
    return journal;
}

} // namespace journaldamage
