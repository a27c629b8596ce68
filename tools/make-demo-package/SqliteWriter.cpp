/*
 * Wraps one SQLite connection and one prepared insert statement, turning every failing call into a
 * DemoPackageError with the engine's message. SqliteFile owns the handle and closes it when
 * destroyed. InsertStatement borrows a SqliteFile, so it must be destroyed first. Each row binds
 * its values by position and steps once.
 */
#include "make-demo-package/SqliteWriter.h"

#include <sqlite3.h>

namespace demo {

SqliteFile::SqliteFile(const QString &path, const char *vfs)
{
    const QByteArray name = path.toUtf8();
    const int rc = sqlite3_open_v2(name.constData(), &db_, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, vfs);
    if (rc != SQLITE_OK) {
        // sqlite3_open_v2 can hand back a handle even when it fails; its message is read before
        // closing, and db_ is cleared so the destructor does not close it again.
        const QString message = QString::fromUtf8(db_ ? sqlite3_errmsg(db_) : sqlite3_errstr(rc));
        sqlite3_close(db_);
        db_ = nullptr;
        throw DemoPackageError(QStringLiteral("cannot create %1: %2").arg(path, message).toStdString());
    }
}

SqliteFile::~SqliteFile()
{
    sqlite3_close(db_);
}

void SqliteFile::exec(const char *sql)
{
    if (sqlite3_exec(db_, sql, nullptr, nullptr, nullptr) != SQLITE_OK)
        fail(QString::fromUtf8(sql).simplified());
}

void SqliteFile::fail(const QString &what) const
{
    throw DemoPackageError(QStringLiteral("%1: %2").arg(what, QString::fromUtf8(sqlite3_errmsg(db_))).toStdString());
}

InsertStatement::InsertStatement(SqliteFile &db, const char *sql) : db_(db)
{
    if (sqlite3_prepare_v2(db.handle(), sql, -1, &stmt_, nullptr) != SQLITE_OK)
        db.fail(QString::fromUtf8(sql));
}

InsertStatement::~InsertStatement()
{
    sqlite3_finalize(stmt_);
}

void InsertStatement::row(std::initializer_list<SqlValue> values)
{
    int index = 1;
    for (const SqlValue &value : values) {
        int rc = SQLITE_OK;
        // Each variant kind picks its bind call, and std::monostate binds NULL. Text is bound as
        // UTF-16 with its length in bytes, two per QChar, and copied by SQLite, so the QString may
        // go away.
        if (const auto *i = std::get_if<qint64>(&value))
            rc = sqlite3_bind_int64(stmt_, index, *i);
        else if (const auto *d = std::get_if<double>(&value))
            rc = sqlite3_bind_double(stmt_, index, *d);
        else if (const auto *s = std::get_if<QString>(&value))
            rc = sqlite3_bind_text16(stmt_, index, s->utf16(), int(s->size() * 2), SQLITE_TRANSIENT);
        else
            rc = sqlite3_bind_null(stmt_, index);
        if (rc != SQLITE_OK)
            db_.fail(QString::fromUtf8(sqlite3_sql(stmt_)));
        ++index;
    }
    if (sqlite3_step(stmt_) != SQLITE_DONE) {
        // Reset before throwing, so the statement is not left mid-step.
        sqlite3_reset(stmt_);
        db_.fail(QString::fromUtf8(sqlite3_sql(stmt_)));
    }
    sqlite3_reset(stmt_);
    // Clearing leaves every parameter NULL, so a later row that passes fewer values stores NULL in
    // the rest.
    sqlite3_clear_bindings(stmt_);
}

} // namespace demo
