#include "cipher/SqlHelpers.h"

namespace cipher {

int ExecSql(sqlite3 *db, const std::string &sql, std::string &error)
{
    char *message = nullptr;
    const int rc = sqlite3_exec(db, sql.c_str(), nullptr, nullptr, &message);
    if (rc != SQLITE_OK)
        error = message ? message : sqlite3_errstr(rc);
    sqlite3_free(message);
    return rc;
}

std::vector<std::string> QueryColumn(sqlite3 *db, const std::string &sql, int &rc, std::string &error)
{
    std::vector<std::string> values;
    sqlite3_stmt *statement = nullptr;
    rc = sqlite3_prepare_v2(db, sql.c_str(), -1, &statement, nullptr);
    if (rc == SQLITE_OK) {
        while ((rc = sqlite3_step(statement)) == SQLITE_ROW) {
            const auto *text = sqlite3_column_text(statement, 0);
            values.emplace_back(text ? reinterpret_cast<const char *>(text) : "");
        }
        if (rc == SQLITE_DONE)
            rc = SQLITE_OK;
    }
    if (rc != SQLITE_OK)
        error = sqlite3_errmsg(db);
    sqlite3_finalize(statement);
    return values;
}

int Failure(int rc, std::string &message, const std::string &why)
{
    message = why;
    return rc == SQLITE_OK || rc == SQLITE_DONE || rc == SQLITE_ROW ? SQLITE_ERROR : rc;
}

namespace {

constexpr const char *ErrorFunction = "mirdane_cipher_error";

void RaiseText(sqlite3_context *context, int, sqlite3_value **values)
{
    sqlite3_result_error(context, reinterpret_cast<const char *>(sqlite3_value_text(values[0])), -1);
}

} // namespace

void SetConnectionError(sqlite3 *db, const std::string &text)
{
    // The public API has no setter for the connection's error; a statement that fails with exactly this
    // message leaves it there. The function is registered for that statement and removed again when no
    // statement runs (SQLite refuses to remove a function while one does; it then stays until next time).
    constexpr const char *sql = "SELECT mirdane_cipher_error(?1)";
    sqlite3_stmt *statement = nullptr;
    if (sqlite3_prepare_v2(db, sql, -1, &statement, nullptr) != SQLITE_OK) {
        if (sqlite3_create_function_v2(db, ErrorFunction, 1, SQLITE_UTF8, nullptr, RaiseText, nullptr, nullptr, nullptr)
                != SQLITE_OK
            || sqlite3_prepare_v2(db, sql, -1, &statement, nullptr) != SQLITE_OK)
            return;
    }
    sqlite3_bind_text(statement, 1, text.c_str(), static_cast<int>(text.size()), SQLITE_TRANSIENT);
    sqlite3_step(statement);
    sqlite3_finalize(statement);
    if (!StatementsBusy(db))
        sqlite3_create_function_v2(db, ErrorFunction, 1, SQLITE_UTF8, nullptr, nullptr, nullptr, nullptr, nullptr);
}

bool StatementsBusy(sqlite3 *db)
{
    for (sqlite3_stmt *s = sqlite3_next_stmt(db, nullptr); s; s = sqlite3_next_stmt(db, s))
        if (sqlite3_stmt_busy(s))
            return true;
    return false;
}

} // namespace cipher
