#include "make-demo-package/SqliteWriter.h"

#include <sqlite3.h>

namespace demo {

SqliteFile::SqliteFile(const QString &path, const char *vfs)
{
    const QByteArray name = path.toUtf8();
    const int rc = sqlite3_open_v2(name.constData(), &m_db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, vfs);
    if (rc != SQLITE_OK) {
        const QString message = QString::fromUtf8(m_db ? sqlite3_errmsg(m_db) : sqlite3_errstr(rc));
        sqlite3_close(m_db);
        m_db = nullptr;
        throw DemoPackageError(QStringLiteral("cannot create %1: %2").arg(path, message).toStdString());
    }
}

SqliteFile::~SqliteFile()
{
    sqlite3_close(m_db);
}

void SqliteFile::exec(const char *sql)
{
    if (sqlite3_exec(m_db, sql, nullptr, nullptr, nullptr) != SQLITE_OK)
        fail(QString::fromUtf8(sql).simplified());
}

void SqliteFile::fail(const QString &what) const
{
    throw DemoPackageError(QStringLiteral("%1: %2").arg(what, QString::fromUtf8(sqlite3_errmsg(m_db))).toStdString());
}

InsertStatement::InsertStatement(SqliteFile &db, const char *sql) : m_db(db)
{
    if (sqlite3_prepare_v2(db.handle(), sql, -1, &m_stmt, nullptr) != SQLITE_OK)
        db.fail(QString::fromUtf8(sql));
}

InsertStatement::~InsertStatement()
{
    sqlite3_finalize(m_stmt);
}

void InsertStatement::row(std::initializer_list<SqlValue> values)
{
    int index = 1;
    for (const SqlValue &value : values) {
        int rc = SQLITE_OK;
        if (const auto *i = std::get_if<qint64>(&value))
            rc = sqlite3_bind_int64(m_stmt, index, *i);
        else if (const auto *d = std::get_if<double>(&value))
            rc = sqlite3_bind_double(m_stmt, index, *d);
        else if (const auto *s = std::get_if<QString>(&value))
            rc = sqlite3_bind_text16(m_stmt, index, s->utf16(), int(s->size() * 2), SQLITE_TRANSIENT);
        else
            rc = sqlite3_bind_null(m_stmt, index);
        if (rc != SQLITE_OK)
            m_db.fail(QString::fromUtf8(sqlite3_sql(m_stmt)));
        ++index;
    }
    if (sqlite3_step(m_stmt) != SQLITE_DONE) {
        sqlite3_reset(m_stmt);
        m_db.fail(QString::fromUtf8(sqlite3_sql(m_stmt)));
    }
    sqlite3_reset(m_stmt);
    sqlite3_clear_bindings(m_stmt);
}

} // namespace demo
