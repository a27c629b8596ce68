/*
 * Wraps one SQLite connection for the tests: the constructor opens a package and keys it if a key
 * is given, `rows` runs a statement and turns each result row into a list of QVariants, and
 * `value` and `exec` are built on top of it. Open and key errors are stored for `ok()` and
 * `error()`, while statement errors fail the running gtest. `DecimalKey` turns a double into the
 * integer key the parameter check uses.
 */
#include "PackageDb.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <cstdio>
#include <cstring>

#include "cipher/CodecApi.h"

PackageDb::PackageDb(const QString &path, const char *vfs, const char *key)
{
    // The flags allow read and write but not create, so a missing file fails here and is not made
    // empty.
    if (sqlite3_open_v2(path.toUtf8().constData(), &db_, SQLITE_OPEN_READWRITE, vfs) != SQLITE_OK) {
        error_ = QString::fromUtf8(sqlite3_errmsg(db_));
        return;
    }
    if (key && sqlite3_key(db_, key, int(std::strlen(key))) != 0) {
        error_ = QString::fromUtf8(sqlite3_errmsg(db_));
        return;
    }
    // The first read of the schema shows whether the file opens at all.
    if (sqlite3_exec(db_, "SELECT count(*) FROM sqlite_master", nullptr, nullptr, nullptr) != SQLITE_OK)
        error_ = QString::fromUtf8(sqlite3_errmsg(db_));
}

// On a failed open `db_` may still hold a handle; `sqlite3_close` frees it, and does nothing on
// nullptr.
PackageDb::~PackageDb()
{
    sqlite3_close(db_);
}

std::vector<QVariantList> PackageDb::rows(const QString &sql)
{
    std::vector<QVariantList> result;
    sqlite3_stmt *stmt = nullptr;
    // If the statement does not prepare, the test fails and the result is an empty list.
    if (sqlite3_prepare_v2(db_, sql.toUtf8().constData(), -1, &stmt, nullptr) != SQLITE_OK) {
        ADD_FAILURE() << sql.toStdString() << ": " << sqlite3_errmsg(db_);
        return result;
    }
    int rc;
    while ((rc = sqlite3_step(stmt)) == SQLITE_ROW) {
        QVariantList row;
        for (int c = 0; c < sqlite3_column_count(stmt); ++c) {
            switch (sqlite3_column_type(stmt, c)) {
            case SQLITE_INTEGER: row.append(qint64(sqlite3_column_int64(stmt, c))); break;
            case SQLITE_FLOAT: row.append(sqlite3_column_double(stmt, c)); break;
            case SQLITE_TEXT:
                row.append(QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(stmt, c))));
                break;
            // SQLITE_NULL and BLOB columns both come back as a null QVariant.
            default: row.append(QVariant());
            }
        }
        result.push_back(row);
    }
    // If a step fails, the rows read before the error are still returned, and the test fails.
    if (rc != SQLITE_DONE)
        ADD_FAILURE() << sql.toStdString() << ": " << sqlite3_errmsg(db_);
    sqlite3_finalize(stmt);
    return result;
}

QVariant PackageDb::value(const QString &sql)
{
    const auto result = rows(sql);
    // Returns a null QVariant when the statement gives no row or a row with no columns.
    return result.empty() || result.front().isEmpty() ? QVariant() : result.front().front();
}

void PackageDb::exec(const QString &sql)
{
    char *message = nullptr;
    if (sqlite3_exec(db_, sql.toUtf8().constData(), nullptr, nullptr, &message) != SQLITE_OK)
        ADD_FAILURE() << sql.toStdString() << ": " << (message ? message : "");
    sqlite3_free(message);
}

// For example 12.5 prints as "12.500" and becomes 12500, and -0.25 becomes -250; rounding to three
// places happens in snprintf.
qint64 DecimalKey(double value)
{
    char text[64];
    std::snprintf(text, sizeof text, "%.3f", value);
    QByteArray digits(text);
    digits.replace('.', "");
    return digits.toLongLong();
}
