// Small statement helpers for the codec's own work on a connection.
#pragma once

#include <sqlite3.h>

#include <memory>
#include <string>
#include <vector>

namespace cipher {

// A connection closed when it goes out of scope.
struct ConnectionClose
{
    void operator()(sqlite3 *db) const { sqlite3_close_v2(db); }
};
using Connection = std::unique_ptr<sqlite3, ConnectionClose>;

// Runs every statement of sql; on failure returns the code and puts the engine's message into error.
int ExecSql(sqlite3 *db, const std::string &sql, std::string &error);

// The first column of every row of one statement, as text (NULL as empty); the code in rc.
std::vector<std::string> QueryColumn(sqlite3 *db, const std::string &sql, int &rc, std::string &error);

// A failure's code (never one that means success: those become SQLITE_ERROR), with why in message.
int Failure(int rc, std::string &message, const std::string &why);

// Sets the connection's error code (SQLITE_ERROR) and message, as a failing engine call would.
void SetConnectionError(sqlite3 *db, const std::string &text);

// True when some statement of the connection is running.
bool StatementsBusy(sqlite3 *db);

} // namespace cipher
