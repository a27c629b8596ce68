#include "cipher/HotJournal.h"
#include "cipher/AttachedFiles.h"
#include "cipher/Cipher.h"

#include <cstring>

namespace cipher {

namespace {

constexpr std::uint8_t JournalMagic[8] = {0xd9, 0xd5, 0x05, 0xf9, 0x20, 0xa1, 0x63, 0xd7};

bool PowerOfTwoIn(std::uint32_t value, std::uint32_t low, std::uint32_t high)
{
    return value >= low && value <= high && (value & (value - 1)) == 0;
}

bool ReadReal(sqlite3_file *real, void *buffer, std::size_t length, sqlite3_int64 offset)
{
    return real->pMethods->xRead(real, buffer, static_cast<int>(length), offset) == SQLITE_OK;
}

// SQLite's journal checksum of one page image.
std::uint32_t JournalChecksum(std::uint32_t init, const std::uint8_t *page, int pageSize)
{
    std::uint32_t sum = init;
    for (int i = pageSize - 200; i > 0; i -= 200)
        sum += page[i];
    return sum;
}

bool Keyed(const CodecFile &database)
{
    return database.codec && database.codec->ReadSlot.KeyBytes != 0;
}

// A stored page decrypted under the database's read key into `plain`; a file without a key passes it.
bool Decode(CodecFile &database, const std::uint8_t *stored, std::uint8_t *plain, int pageSize, std::uint32_t number)
{
    if (!Keyed(database)) {
        std::memcpy(plain, stored, static_cast<std::size_t>(pageSize));
        return true;
    }
    PageCodec &codec = *database.codec;
    std::uint8_t *buffer = CodecPageBuffer(codec, pageSize);
    if (!buffer)
        return false;
    std::memcpy(buffer, stored, static_cast<std::size_t>(pageSize));
    return CodecDecodePage(codec, plain, pageSize, number);
}

} // namespace

bool PageOneAuthenticates(CodecFile &database, int pageSize)
{
    if (!Keyed(database))
        return false;
    std::uint8_t *stored = FileScratch(database, 2 * pageSize);
    if (!stored)
        return false;
    std::uint8_t *plain = stored + pageSize;
    if (!ReadReal(database.real, stored, static_cast<std::size_t>(pageSize), 0)
        || !Decode(database, stored, plain, pageSize, 1))
        return false;
    if (database.codec->ReadSlot.CipherClass == TADCipherAES::ClassRef())
        return true;
    const std::uint8_t type = plain[100];
    const unsigned cells = (plain[103] << 8) | plain[104];
    return (type == 5 || type == 13) && cells < static_cast<unsigned>(pageSize) / 4 && plain[107] <= 60;
}

namespace {

void Refuse(CodecFile &database, int code, const std::string &text)
{
    if (database.codec) {
        CodecSetError(*database.codec, code, text);
    } else {
        database.refusalCode = code;
        database.refusalText = CipherPrefix + text;
    }
}

enum class Records { Intact, Damaged, NoMemory };

// Working space in the journal's file for one record and its plaintext.
std::uint8_t *RecordSpace(CodecFile &journal, int pageSize)
{
    return FileScratch(journal, 2 * pageSize + 8);
}

// Whether a record (page number, stored page, checksum) authenticates under the database's key and matches
// SQLite's checksum; `plain` receives the page.
bool RecordIntact(CodecFile &database, const std::uint8_t *record, std::uint8_t *plain, int pageSize,
                  std::uint32_t checksumInit)
{
    const std::uint32_t number = GetBE32(record);
    return Decode(database, record + 4, plain, pageSize, number)
           && JournalChecksum(checksumInit, plain, pageSize) == GetBE32(record + 4 + pageSize);
}

Records FirstRecord(CodecFile &journal, CodecFile &database, int &pageSize)
{
    sqlite3_file *real = journal.real;
    std::uint8_t header[28];
    if (!ReadReal(real, header, sizeof header, 0) || std::memcmp(header, JournalMagic, 8) != 0)
        return Records::Intact; // no journal SQLite would play back
    const std::uint32_t checksumInit = GetBE32(header + 12);
    const std::uint32_t sector = GetBE32(header + 20);
    pageSize = static_cast<int>(GetBE32(header + 24));
    if (!PowerOfTwoIn(sector, 32, 65536) || !PowerOfTwoIn(static_cast<std::uint32_t>(pageSize), 512, 65536))
        return Records::Intact; // SQLite takes it for no journal at all
    std::uint8_t *record = RecordSpace(journal, pageSize);
    if (!record)
        return Records::NoMemory;
    if (!ReadReal(real, record, static_cast<std::size_t>(pageSize) + 8, sector))
        return Records::Intact; // no complete record: the database was not touched yet
    const std::uint32_t number = GetBE32(record);
    if (number == 0 || number == PendingBytePage(pageSize))
        return Records::Intact; // SQLite stops at such a record before using it
    return RecordIntact(database, record, record + pageSize + 8, pageSize, checksumInit) ? Records::Intact
                                                                                         : Records::Damaged;
}

// Every record a segment's header counts was synced before the header was, so the crash cannot have torn
// it: one that is missing or does not authenticate under the key is damage. SQLite would take it for the
// journal's end, play back the records before it and delete the journal, leaving the package half
// restored; so all of them are checked before the engine plays back the first. The count is each
// segment's own header's; 0xFFFFFFFF (written by a writer that does not sync, the engine then counts by
// the file's size) counts nothing synced. A journal without one whole record is not judged here.
Records SyncedRecords(CodecFile &journal, CodecFile &database)
{
    sqlite3_file *real = journal.real;
    std::uint8_t header[28];
    sqlite3_int64 size = 0;
    if (real->pMethods->xFileSize(real, &size) != SQLITE_OK || !ReadReal(real, header, sizeof header, 0)
        || std::memcmp(header, JournalMagic, 8) != 0)
        return Records::Intact;
    const std::uint32_t sector = GetBE32(header + 20);
    const auto pageSize = static_cast<int>(GetBE32(header + 24));
    if (!PowerOfTwoIn(sector, 32, 65536) || !PowerOfTwoIn(static_cast<std::uint32_t>(pageSize), 512, 65536))
        return Records::Intact;
    const sqlite3_int64 recordSize = pageSize + 8;
    if (size < sector + recordSize)
        return Records::Intact;
    std::uint8_t *record = RecordSpace(journal, pageSize);
    if (!record)
        return Records::NoMemory;
    std::uint8_t *plain = record + recordSize;
    for (sqlite3_int64 at = 0; at + sector <= size;) {
        std::uint8_t segment[16];
        if (!ReadReal(real, segment, sizeof segment, at) || std::memcmp(segment, JournalMagic, 8) != 0)
            break;
        const std::uint32_t count = GetBE32(segment + 8);
        const std::uint32_t checksumInit = GetBE32(segment + 12);
        if (count == 0xffffffffu)
            break;
        at += sector;
        for (std::uint32_t i = 0; i < count; ++i, at += recordSize) {
            if (at + recordSize > size || !ReadReal(real, record, static_cast<std::size_t>(recordSize), at))
                return Records::Damaged;
            const std::uint32_t number = GetBE32(record);
            if (number == 0 || number == PendingBytePage(pageSize)
                || !RecordIntact(database, record, plain, pageSize, checksumInit))
                return Records::Damaged;
        }
        at = (at + sector - 1) / sector * sector;
    }
    return Records::Intact;
}

} // namespace

int JudgeHotJournal(CodecFile &journal)
{
    if (journal.verdict != CodecFile::Verdict::Unjudged || !journal.database)
        return journal.verdict == CodecFile::Verdict::Refused ? SQLITE_IOERR_DATA : SQLITE_OK;
    CodecFile &database = *journal.database;
    // An attached file takes its key at its first page, and the engine looks at the journal before it
    // reads one: the journal is judged, and played back, under that key.
    if (!database.codec)
        GuardAttachedFile(database, false);
    int pageSize = 0;
    const Records first = FirstRecord(journal, database, pageSize);
    if (first == Records::NoMemory)
        return SQLITE_IOERR_NOMEM; // judged again at the next read
    if (first == Records::Damaged) {
        const std::string path = journal.path ? journal.path : "";
        if (PageOneAuthenticates(database, pageSize))
            Refuse(database, ErrorForeignJournal, "the journal " + path + " does not belong to this database");
        else
            Refuse(database, ErrorPassword, TextBadPasswordOrCorrupt);
        journal.verdict = CodecFile::Verdict::Refused;
        return SQLITE_IOERR_DATA;
    }
    const Records synced = Keyed(database) ? SyncedRecords(journal, database) : Records::Intact;
    if (synced == Records::NoMemory)
        return SQLITE_IOERR_NOMEM; // judged again at the next read
    if (synced == Records::Damaged) {
        Refuse(database, ErrorPassword, TextBadPasswordOrCorrupt);
        journal.verdict = CodecFile::Verdict::Refused;
        return SQLITE_IOERR_DATA;
    }
    journal.verdict = CodecFile::Verdict::Playable;
    database.refusalCode = 0;
    return SQLITE_OK;
}

bool FileError(CodecFile &database, const char **text, int *length, int *code)
{
    const std::string *found = nullptr;
    int number = 0;
    if (database.codec && database.codec->ErrorCode != 0) {
        found = &database.codec->ErrorText;
        number = database.codec->ErrorCode;
    } else if (database.refusalCode != 0) {
        found = &database.refusalText;
        number = database.refusalCode;
    }
    if (!found)
        return false;
    if (text)
        *text = found->c_str();
    if (length)
        *length = static_cast<int>(found->size());
    if (code)
        *code = number;
    return true;
}

} // namespace cipher
