#include "cipher/CodecRewrite.h"
#include "cipher/SqlHelpers.h"

#include <memory>

namespace cipher {

namespace {

struct SqliteFree
{
    void operator()(unsigned char *p) const { sqlite3_free(p); }
};
using Image = std::unique_ptr<unsigned char, SqliteFree>;

struct ConnectionClose
{
    void operator()(sqlite3 *db) const { sqlite3_close_v2(db); }
};
using Connection = std::unique_ptr<sqlite3, ConnectionClose>;

int ImagePageSize(const unsigned char *image)
{
    const int size = (image[16] << 8) | (image[17] << 16);
    return size == 0 ? 65536 : size;
}

int Fail(int rc, std::string &message, const std::string &why)
{
    message = why;
    return rc == SQLITE_OK || rc == SQLITE_DONE || rc == SQLITE_ROW ? SQLITE_ERROR : rc;
}

// The rows and schema of the image, copied into target's empty main database the way VACUUM copies them:
// tables, then indexes, then rows, then the schema entries that own no storage, then the header values.
int LogicalCopy(sqlite3 *target, Image image, sqlite3_int64 size, int newReserve, std::string &message)
{
    const unsigned char *h = image.get();
    static const char *const encodings[] = {"UTF-8", "UTF-8", "UTF-16le", "UTF-16be"};
    const std::uint32_t encoding = GetBE32(h + 56);
    const bool autoVacuum = GetBE32(h + 52) != 0;
    const bool incremental = GetBE32(h + 64) != 0;
    const std::uint32_t cacheSize = GetBE32(h + 48);

    // The reserve goes first: setting auto-vacuum already lays out page 1, and with it the reserve.
    int reserve = newReserve;
    sqlite3_file_control(target, "main", SQLITE_FCNTL_RESERVE_BYTES, &reserve);
    std::string sql = std::string("PRAGMA encoding='") + encodings[encoding <= 3 ? encoding : 1] + "';"
                      + "PRAGMA main.page_size=" + std::to_string(ImagePageSize(h)) + ";"
                      + "PRAGMA main.auto_vacuum=" + (autoVacuum ? (incremental ? "2" : "1") : "0") + ";";
    int rc = ExecSql(target, sql, message);
    if (rc != SQLITE_OK)
        return rc;
    rc = ExecSql(target, "ATTACH ':memory:' AS cipher_source", message);
    if (rc != SQLITE_OK)
        return rc;
    rc = sqlite3_deserialize(target, "cipher_source", image.release(), size, size,
                             SQLITE_DESERIALIZE_FREEONCLOSE | SQLITE_DESERIALIZE_RESIZEABLE);
    if (rc != SQLITE_OK)
        return Fail(rc, message, sqlite3_errmsg(target));
    rc = ExecSql(target, "PRAGMA writable_schema=ON; PRAGMA ignore_check_constraints=ON; BEGIN", message);
    if (rc != SQLITE_OK)
        return rc;

    const char *const schemaQueries[] = {
        "SELECT sql FROM cipher_source.sqlite_schema WHERE type='table' AND name<>'sqlite_sequence'"
        " AND coalesce(rootpage,1)>0",
        "SELECT sql FROM cipher_source.sqlite_schema WHERE type='index' AND sql IS NOT NULL",
    };
    for (const char *query : schemaQueries) {
        for (const std::string &statement : QueryColumn(target, query, rc, message))
            if (rc == SQLITE_OK)
                rc = ExecSql(target, statement, message);
        if (rc != SQLITE_OK)
            return rc;
    }
    const auto tables = QueryColumn(target,
                                    "SELECT name FROM main.sqlite_schema WHERE type='table'"
                                    " AND coalesce(rootpage,1)>0 AND name<>'sqlite_sequence'",
                                    rc, message);
    for (const std::string &table : tables) {
        if (rc != SQLITE_OK)
            break;
        char *insert =
            sqlite3_mprintf("INSERT INTO main.\"%w\" SELECT*FROM cipher_source.\"%w\"", table.c_str(), table.c_str());
        rc = ExecSql(target, insert, message);
        sqlite3_free(insert);
    }
    if (rc != SQLITE_OK)
        return rc;
    // AUTOINCREMENT tables filled their counters while the rows went in; the source's counters win.
    const auto sequence =
        QueryColumn(target, "SELECT name FROM main.sqlite_schema WHERE name='sqlite_sequence'", rc, message);
    if (rc == SQLITE_OK && !sequence.empty())
        rc = ExecSql(target,
                     "DELETE FROM main.sqlite_sequence;"
                     "INSERT INTO main.sqlite_sequence SELECT*FROM cipher_source.sqlite_sequence",
                     message);
    if (rc != SQLITE_OK)
        return rc;
    rc = ExecSql(target,
                 "INSERT INTO main.sqlite_schema SELECT*FROM cipher_source.sqlite_schema"
                 " WHERE type IN('view','trigger') OR(type='table' AND rootpage=0)",
                 message);
    if (rc != SQLITE_OK)
        return rc;
    const auto userVersion = QueryColumn(target, "PRAGMA cipher_source.user_version", rc, message);
    const auto applicationId = QueryColumn(target, "PRAGMA cipher_source.application_id", rc, message);
    if (rc != SQLITE_OK || userVersion.empty() || applicationId.empty())
        return Fail(rc, message, message.empty() ? "cannot read the header values" : message);
    sql = "PRAGMA main.user_version=" + userVersion.front() + ";PRAGMA main.application_id=" + applicationId.front()
          + ";";
    if (cacheSize != 0)
        sql += "PRAGMA main.default_cache_size=" + std::to_string(static_cast<std::int32_t>(cacheSize)) + ";";
    sql += "COMMIT; DETACH cipher_source; PRAGMA writable_schema=OFF";
    return ExecSql(target, sql, message);
}

// Copies source's main database over db's, page by page, in one write transaction of db's pager. The
// snapshot was taken at change counter `counter`; a commit by anyone else since then stops the copy.
int CopyBack(sqlite3 *db, CodecFile &file, sqlite3 *source, std::uint32_t counter,
             const std::function<void()> &restoreWriteKey, std::string &message)
{
    sqlite3_backup *backup = sqlite3_backup_init(db, "main", source, "main");
    if (!backup)
        return Fail(sqlite3_errcode(db), message, sqlite3_errmsg(db));
    // The first step takes the exclusive lock and copies nothing; now nobody else can commit.
    int rc = sqlite3_backup_step(backup, 0);
    if (rc == SQLITE_OK) {
        std::uint8_t stored[4] = {};
        const int readRc = file.real->pMethods->xRead(file.real, stored, 4, 24);
        if (readRc != SQLITE_OK || GetBE32(stored) != counter) {
            message = "the database was changed by another connection during the key change";
            rc = SQLITE_BUSY;
        }
    }
    if (rc == SQLITE_OK)
        rc = sqlite3_backup_step(backup, -1);
    if (rc != SQLITE_DONE) {
        if (message.empty())
            message = sqlite3_errmsg(db);
        restoreWriteKey();
        sqlite3_backup_finish(backup);
        return rc == SQLITE_OK ? SQLITE_ERROR : rc;
    }
    rc = sqlite3_backup_finish(backup);
    if (rc != SQLITE_OK)
        return Fail(rc, message, sqlite3_errmsg(db));
    return SQLITE_OK;
}

// The copy must be laid out with the reserve the new key needs and pass the engine's integrity check
// before it replaces a single page of the file.
int CheckCopy(sqlite3 *copy, int newReserve, std::string &message)
{
    int rc = SQLITE_OK;
    const auto integrity = QueryColumn(copy, "PRAGMA main.integrity_check", rc, message);
    if (rc != SQLITE_OK)
        return rc;
    if (integrity.size() != 1 || integrity.front() != "ok")
        return Fail(SQLITE_CORRUPT, message, "the rebuilt database fails its integrity check");
    sqlite3_int64 size = 0;
    Image image(sqlite3_serialize(copy, "main", &size, 0));
    if (!image || size < 100 || image.get()[20] != newReserve)
        return Fail(SQLITE_ERROR, message, "the rebuilt database does not keep the envelope space");
    return SQLITE_OK;
}

} // namespace

bool ReadStoredHeader(CodecFile &file, std::uint8_t (&header)[100])
{
    return file.real->pMethods->xRead(file.real, header, 100, 0) == SQLITE_OK;
}

int RewriteDatabase(sqlite3 *db, CodecFile &file, int newReserve, const std::function<void()> &restoreWriteKey,
                    std::string &message)
{
    PageCodec &codec = *file.codec;
    int rc = SQLITE_OK;
    const auto pages = QueryColumn(db, "PRAGMA main.page_count", rc, message);
    if (rc != SQLITE_OK || pages.empty())
        return Fail(rc, message, message);
    if (pages.front() == "0") {
        // Nothing stored yet: the first write will lay the file out with the new reserve.
        int reserve = newReserve;
        sqlite3_file_control(db, "main", SQLITE_FCNTL_RESERVE_BYTES, &reserve);
        return SQLITE_OK;
    }

    // A plaintext image of the file, read through the read slot. SQLite's serializer fills a page it cannot
    // read with zeros, so the codec's failure count tells whether every page came through.
    const std::uint64_t failures = codec.FailureCount;
    sqlite3_int64 size = 0;
    Image image(sqlite3_serialize(db, "main", &size, 0));
    if (!image || size < 100)
        return Fail(sqlite3_errcode(db), message, "cannot read the database");
    if (codec.FailureCount != failures) {
        // Later pages that read well cleared it; the caller reports the page that failed.
        codec.ErrorCode = codec.FailureCode;
        codec.ErrorText = codec.FailureText;
        return Fail(SQLITE_CORRUPT, message, codec.ErrorText.empty() ? "a page cannot be read" : codec.ErrorText);
    }
    const std::uint32_t counter = GetBE32(image.get() + 24);
    const int storedReserve = image.get()[20];

    sqlite3 *raw = nullptr;
    rc = sqlite3_open_v2(":memory:", &raw, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
    Connection copy(raw);
    if (rc != SQLITE_OK)
        return Fail(rc, message, raw ? sqlite3_errmsg(raw) : "out of memory");
    // Sorting and temporary tables of the copy stay in memory: the plaintext must not reach the disk.
    rc = ExecSql(copy.get(), "PRAGMA temp_store=MEMORY", message);
    if (rc != SQLITE_OK)
        return rc;
    if (storedReserve == newReserve) {
        rc = sqlite3_deserialize(copy.get(), "main", image.release(), size, size,
                                 SQLITE_DESERIALIZE_FREEONCLOSE | SQLITE_DESERIALIZE_RESIZEABLE);
        if (rc != SQLITE_OK)
            return Fail(rc, message, sqlite3_errmsg(copy.get()));
    } else {
        rc = LogicalCopy(copy.get(), std::move(image), size, newReserve, message);
        if (rc != SQLITE_OK)
            return rc;
    }
    rc = CheckCopy(copy.get(), newReserve, message);
    if (rc != SQLITE_OK)
        return rc;
    return CopyBack(db, file, copy.get(), counter, restoreWriteKey, message);
}

} // namespace cipher
