// The few SQLite calls the builder needs: open (optionally through a named VFS), run a
// statement, insert rows through one prepared statement. Every failure throws with the
// engine's message, so the builder never leaves a half-written package behind unnoticed.
#pragma once

#include "make-demo-package/DemoPackage.h"

#include <QString>

#include <initializer_list>
#include <variant>

struct sqlite3;
struct sqlite3_stmt;

namespace demo {

// NULL, integer, decimal or text.
using SqlValue = std::variant<std::monostate, qint64, double, QString>;

class SqliteFile
{
public:
    // vfs == nullptr opens through the default VFS.
    SqliteFile(const QString &path, const char *vfs);
    ~SqliteFile();
    SqliteFile(const SqliteFile &) = delete;
    SqliteFile &operator=(const SqliteFile &) = delete;

    sqlite3 *handle() const { return db_; }
    void exec(const char *sql);
    [[noreturn]] void fail(const QString &what) const;

private:
    sqlite3 *db_ = nullptr;
};

class InsertStatement
{
public:
    InsertStatement(SqliteFile &db, const char *sql);
    ~InsertStatement();
    InsertStatement(const InsertStatement &) = delete;
    InsertStatement &operator=(const InsertStatement &) = delete;

    void row(std::initializer_list<SqlValue> values);

private:
    SqliteFile &db_;
    sqlite3_stmt *stmt_ = nullptr;
};

} // namespace demo
