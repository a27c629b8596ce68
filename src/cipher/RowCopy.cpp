/*
 * Copies a database's content into another connection's main database statement by statement
 * rather than page by page. CopyRows opens a read transaction on the source and reads its header.
 * It then sets the target's reserve, encoding, page size and auto-vacuum, and runs CopyContent
 * inside one target transaction with writable_schema and ignore_check_constraints on. CopyContent
 * creates tables and indexes from their stored SQL, streams each table's rows and replaces the
 * AUTOINCREMENT counters. It writes views, triggers and virtual tables straight into sqlite_schema
 * and carries the header's user_version, application_id and default cache size across.
 */
#include "cipher/RowCopy.h"
#include "cipher/AESBlock.h"
#include "cipher/PageSizeField.h"
#include "cipher/SqlHelpers.h"

#include <algorithm>
#include <memory>
#include <vector>

namespace cipher {

namespace {

struct StatementFinalize
{
    void operator()(sqlite3_stmt *statement) const { sqlite3_finalize(statement); }
};
using Statement = std::unique_ptr<sqlite3_stmt, StatementFinalize>;

Statement Prepare(sqlite3 *db, const std::string &sql, int &rc, std::string &message)
{
    sqlite3_stmt *raw = nullptr;
    // On failure rc and message are set and the returned Statement may be empty; every caller
    // checks rc before using it.
    rc = sqlite3_prepare_v2(db, sql.c_str(), -1, &raw, nullptr);
    if (rc != SQLITE_OK)
        message = sqlite3_errmsg(db);
    return Statement(raw);
}

std::string Quoted(const std::string &name)
{
    std::string text = "\"";
    // Doubles each embedded quote: a"b becomes "a""b".
    for (const char c : name) {
        text += c;
        if (c == '"')
            text += '"';
    }
    return text + "\"";
}

// Steps `select` of `from` to its end and hands every row to `insert` of `to`, column by column.
int StreamRows(sqlite3 *from, sqlite3 *to, sqlite3_stmt *select, sqlite3_stmt *insert, std::string &message)
{
    const int columns = sqlite3_column_count(select);
    int rc = SQLITE_OK;
    while ((rc = sqlite3_step(select)) == SQLITE_ROW) {
        for (int i = 0; i < columns; ++i)
            sqlite3_bind_value(insert, i + 1, sqlite3_column_value(select, i));
        rc = sqlite3_step(insert);
        sqlite3_reset(insert);
        // An insert error is reported with the target's message. A select error is reported after
        // the loop with the source's message; a normal end is SQLITE_DONE.
        if (rc != SQLITE_DONE)
            return Failure(rc, message, sqlite3_errmsg(to));
    }
    return rc == SQLITE_DONE ? SQLITE_OK : Failure(rc, message, sqlite3_errmsg(from));
}

// One table's rows, each with its rowid unless the table has none. Generated columns are computed again.
int CopyTable(sqlite3 *from, sqlite3 *to, const std::string &table, std::string &message)
{
    int rc = SQLITE_OK;
    // Columns come in cid order, the order the INSERT lists them in. hidden is nonzero for
    // generated and hidden columns, which are left out so the target computes them.
    Statement info = Prepare(from, "SELECT name, hidden FROM pragma_table_xinfo(?1, 'main') ORDER BY cid", rc, message);
    if (rc != SQLITE_OK)
        return rc;
    sqlite3_bind_text(info.get(), 1, table.c_str(), -1, SQLITE_TRANSIENT);
    std::vector<std::string> all;
    std::vector<std::string> stored;
    while ((rc = sqlite3_step(info.get())) == SQLITE_ROW) {
        const auto *name = reinterpret_cast<const char *>(sqlite3_column_text(info.get(), 0));
        all.emplace_back(name ? name : "");
        if (sqlite3_column_int(info.get(), 1) == 0)
            stored.push_back(all.back());
    }
    if (rc != SQLITE_DONE)
        return Failure(rc, message, sqlite3_errmsg(from));
    Statement list = Prepare(from, "SELECT wr FROM pragma_table_list(?1) WHERE schema='main'", rc, message);
    if (rc != SQLITE_OK)
        return rc;
    sqlite3_bind_text(list.get(), 1, table.c_str(), -1, SQLITE_TRANSIENT);
    // wr is set for WITHOUT ROWID tables. When no row comes back, the table is treated as a rowid
    // table.
    const bool withoutRowid = sqlite3_step(list.get()) == SQLITE_ROW && sqlite3_column_int(list.get(), 0) != 0;
    std::string columns;
    const auto sameName = [](const std::string &a, const char *b) { return sqlite3_stricmp(a.c_str(), b) == 0; };
    if (!withoutRowid) {
        // The rowid under a name no column has taken.
        for (const char *name : {"rowid", "_rowid_", "oid"}) {
            if (std::none_of(all.begin(), all.end(), [&](const std::string &c) { return sameName(c, name); })) {
                columns = name;
                break;
            }
        }
    }
    // Example: for t(a, b) with rowid free, columns is rowid,"a","b" and marks is ?,?,?. The rowid
    // name stays unquoted; only column names are quoted.
    std::string marks = columns.empty() ? "" : "?";
    for (const std::string &column : stored) {
        columns += (columns.empty() ? "" : ",") + Quoted(column);
        marks += marks.empty() ? "?" : ",?";
    }
    Statement select = Prepare(from, "SELECT " + columns + " FROM main." + Quoted(table), rc, message);
    if (rc != SQLITE_OK)
        return rc;
    Statement insert =
        Prepare(to, "INSERT INTO main." + Quoted(table) + "(" + columns + ") VALUES(" + marks + ")", rc, message);
    if (rc != SQLITE_OK)
        return rc;
    return StreamRows(from, to, select.get(), insert.get(), message);
}

// Runs every statement that `query` on `from` yields, on `to`.
int RunEach(sqlite3 *from, sqlite3 *to, const char *query, std::string &message)
{
    int rc = SQLITE_OK;
    for (const std::string &statement : QueryColumn(from, query, rc, message)) {
        if (rc != SQLITE_OK)
            break;
        rc = ExecSql(to, statement, message);
    }
    return rc;
}

// Rows of `query` on `from` inserted into `to` by `insertSql`, whose parameters are the query's columns.
int CopyQuery(sqlite3 *from, sqlite3 *to, const char *query, const char *insertSql, std::string &message)
{
    int rc = SQLITE_OK;
    Statement select = Prepare(from, query, rc, message);
    if (rc != SQLITE_OK)
        return rc;
    Statement insert = Prepare(to, insertSql, rc, message);
    if (rc != SQLITE_OK)
        return rc;
    return StreamRows(from, to, select.get(), insert.get(), message);
}

int CopyContent(sqlite3 *from, sqlite3 *to, const std::uint8_t (&h)[100], std::string &message)
{
    // rootpage 0 marks virtual tables, which are not created here, and coalesce keeps rows whose
    // rootpage is NULL. sqlite_sequence is skipped because creating an AUTOINCREMENT table makes
    // it.
    int rc = RunEach(from, to,
                     "SELECT sql FROM main.sqlite_schema WHERE type='table' AND name<>'sqlite_sequence'"
                     " AND coalesce(rootpage,1)>0",
                     message);
    if (rc == SQLITE_OK)
        rc = RunEach(from, to, "SELECT sql FROM main.sqlite_schema WHERE type='index' AND sql IS NOT NULL", message);
    if (rc != SQLITE_OK)
        return rc;
    // The list is taken from the target, so only tables created there are filled.
    const auto tables = QueryColumn(to,
                                    "SELECT name FROM main.sqlite_schema WHERE type='table'"
                                    " AND coalesce(rootpage,1)>0 AND name<>'sqlite_sequence'",
                                    rc, message);
    for (const std::string &table : tables) {
        if (rc != SQLITE_OK)
            break;
        rc = CopyTable(from, to, table, message);
    }
    if (rc != SQLITE_OK)
        return rc;
    // AUTOINCREMENT tables filled their counters while the rows went in; the source's counters win.
    const auto sequence =
        QueryColumn(to, "SELECT name FROM main.sqlite_schema WHERE name='sqlite_sequence'", rc, message);
    if (rc == SQLITE_OK && !sequence.empty()) {
        rc = ExecSql(to, "DELETE FROM main.sqlite_sequence", message);
        if (rc == SQLITE_OK)
            rc = CopyQuery(from, to, "SELECT name, seq FROM main.sqlite_sequence",
                           "INSERT INTO main.sqlite_sequence(name, seq) VALUES(?,?)", message);
    }
    if (rc != SQLITE_OK)
        return rc;
    // Views, triggers and virtual tables are written into sqlite_schema through writable_schema
    // after the rows. No trigger fires during the copy, and no creation statement of theirs is
    // run.
    rc = CopyQuery(from, to,
                   "SELECT type, name, tbl_name, rootpage, sql FROM main.sqlite_schema"
                   " WHERE type IN('view','trigger') OR(type='table' AND rootpage=0)",
                   "INSERT INTO main.sqlite_schema VALUES(?,?,?,?,?)", message);
    if (rc != SQLITE_OK)
        return rc;
    // By the SQLite file format, the header holds user_version at offset 60, application_id at 68
    // and the default cache size at 48. Each is big-endian and read as a signed 32-bit value; a
    // zero cache size leaves the target's default.
    std::string sql = "PRAGMA main.user_version=" + std::to_string(static_cast<std::int32_t>(GetBE32(h + 60)))
                      + ";PRAGMA main.application_id=" + std::to_string(static_cast<std::int32_t>(GetBE32(h + 68)))
                      + ";";
    if (const std::uint32_t cacheSize = GetBE32(h + 48); cacheSize != 0)
        sql += "PRAGMA main.default_cache_size=" + std::to_string(static_cast<std::int32_t>(cacheSize)) + ";";
    return ExecSql(to, sql, message);
}

} // namespace

bool ReadHeaderOf(sqlite3 *db, std::uint8_t (&header)[100])
{
    sqlite3_file *file = nullptr;
    return sqlite3_file_control(db, "main", SQLITE_FCNTL_FILE_POINTER, &file) == SQLITE_OK && file && file->pMethods
           && file->pMethods->xRead(file, header, 100, 0) == SQLITE_OK;
}

int CopyRows(sqlite3 *from, sqlite3 *to, int reserve, std::string &message)
{
    // The header is read inside a transaction, so it belongs to the state the rows are copied from.
    const bool ownTransaction = sqlite3_get_autocommit(from) != 0;
    int rc = SQLITE_OK;
    if (ownTransaction) {
        // BEGIN alone is deferred. Reading sqlite_schema takes the read lock, which holds the
        // header steady until the final COMMIT.
        rc = ExecSql(from, "BEGIN; SELECT count(*) FROM main.sqlite_schema", message);
        if (rc != SQLITE_OK)
            return rc;
    }
    std::uint8_t h[100] = {};
    if (!ReadHeaderOf(from, h) || PageSizeField(h) == 0) {
        rc = Failure(SQLITE_IOERR, message, "cannot read the database header");
    } else {
        // Offset 56 holds the text encoding, 1 to 3; any other value, including 0, falls back to
        // UTF-8.
        static const char *const encodings[] = {"UTF-8", "UTF-8", "UTF-16le", "UTF-16be"};
        const std::uint32_t encoding = GetBE32(h + 56);
        const int pageSize = PageSizeField(h);
        const bool autoVacuum = GetBE32(h + 52) != 0;
        const bool incremental = GetBE32(h + 64) != 0;
        // The reserve goes first: setting auto-vacuum already lays out page 1, and with it the reserve.
        int bytes = reserve;
        sqlite3_file_control(to, "main", SQLITE_FCNTL_RESERVE_BYTES, &bytes);
        // Encoding and page size take effect on a target that has no pages yet, so they run before
        // BEGIN and before any content.
        rc = ExecSql(to,
                     std::string("PRAGMA encoding='") + encodings[encoding <= 3 ? encoding : 1] + "';"
                         + "PRAGMA main.page_size=" + std::to_string(pageSize) + ";"
                         + "PRAGMA main.auto_vacuum=" + (autoVacuum ? (incremental ? "2" : "1") : "0") + ";"
                         + "PRAGMA writable_schema=ON; PRAGMA ignore_check_constraints=ON; BEGIN",
                     message);
        if (rc == SQLITE_OK) {
            rc = CopyContent(from, to, h, message);
            std::string ignored;
            // The message of a failed ROLLBACK is discarded, so the copy's own error and message
            // are returned.
            rc = rc == SQLITE_OK ? ExecSql(to, "COMMIT", message) : (ExecSql(to, "ROLLBACK", ignored), rc);
        }
        std::string ignored;
        // Runs whether or not the copy succeeded, so the target connection is not left with schema
        // writes or skipped CHECK constraints enabled.
        ExecSql(to, "PRAGMA writable_schema=OFF; PRAGMA ignore_check_constraints=OFF", ignored);
    }
    if (ownTransaction) {
        std::string ignored;
        ExecSql(from, "COMMIT", ignored);
    }
    return rc;
}

} // namespace cipher
