/*
 * Wraps one SQLite prepared statement. PrepareNext compiles the next statement of a UTF-8 text and
 * advances a caller's offset, so callers loop over several statements with one object. Bind asks a
 * resolver for each named parameter and converts the value through BindValue. Step then walks the
 * rows, and the column and Cell methods read the current row. Finalize releases the statement; it
 * runs before each new prepare and on destruction, and the handle kept by PrepareNext is used for
 * Step's errors.
 */
#include "platform/db/Statement.h"

#include "platform/data/DateTimeValue.h"
#include "platform/data/Decimal.h"
#include "platform/data/FieldValue.h"
#include "platform/db/ColumnTypes.h"
#include "platform/db/EngineError.h"

#include <QDateTime>

#include <sqlite3.h>

namespace db {

Statement::~Statement()
{
    Finalize();
}

void Statement::Finalize()
{
    if (stmt_)
        sqlite3_finalize(stmt_);
    // Reset, so a second Finalize or the destructor does nothing more.
    stmt_ = nullptr;
}

bool Statement::PrepareNext(sqlite3 *handle, const QByteArray &utf8Sql, int &offset)
{
    // Drops the previous statement, so one object serves the whole text.
    Finalize();
    handle_ = handle;
    while (offset < utf8Sql.size()) {
        const char *start = utf8Sql.constData() + offset;
        const char *tail = nullptr;
        // The length limits parsing to what remains after offset; tail comes back pointing just
        // past the compiled statement.
        const int rc = sqlite3_prepare_v2(handle, start, int(utf8Sql.size() - offset), &stmt_, &tail);
        if (rc != SQLITE_OK) {
            Finalize();
            ThrowEngineError(handle, rc);
        }
        // offset becomes a byte index into utf8Sql: for "SELECT 1; SELECT 2", the first call
        // leaves it just after the first ';'.
        offset = tail ? int(tail - utf8Sql.constData()) : int(utf8Sql.size());
        if (stmt_)
            return true; // else only blanks or a comment before the next ';'
    }
    return false;
}

void BindValue(sqlite3_stmt *stmt, int index, const QVariant &value)
{
    // Checked first, so a null of any type binds Null and never reaches the decimal or type
    // checks.
    if (data::IsNullValue(value)) {
        sqlite3_bind_null(stmt, index);
        return;
    }
    // Decimals are tried before the type switch, which would otherwise bind them by their variant
    // type.
    if (auto d = data::DecimalFromVariant(value)) {
        // The package keeps figures as 8-byte reals: a figure it would give back changed is refused.
        if (!d->ReadsBackFromDouble())
            data::ThrowTooManyDigits(d->ToString(), *d);
        sqlite3_bind_double(stmt, index, d->ToDouble());
        return;
    }
    // The Qt meta type picks the storage class; all the integer types listed are bound as 64-bit
    // integers.
    switch (value.metaType().id()) {
    case QMetaType::Bool: sqlite3_bind_int(stmt, index, value.toBool() ? 1 : 0); return;
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Long:
    case QMetaType::Short: sqlite3_bind_int64(stmt, index, value.toLongLong()); return;
    case QMetaType::Double:
    case QMetaType::Float: sqlite3_bind_double(stmt, index, value.toDouble()); return;
    case QMetaType::QDateTime:
    case QMetaType::QDate: {
        const QByteArray text = data::DateTimeToSqlText(value.toDateTime()).toUtf8();
        // SQLITE_TRANSIENT makes SQLite copy the bytes, which is needed because text is a local
        // that is destroyed on return.
        sqlite3_bind_text(stmt, index, text.constData(), int(text.size()), SQLITE_TRANSIENT);
        return;
    }
    case QMetaType::QByteArray: {
        const QByteArray bytes = value.toByteArray();
        sqlite3_bind_blob(stmt, index, bytes.constData(), int(bytes.size()), SQLITE_TRANSIENT);
        return;
    }
    default: {
        const QString text = value.toString();
        // The length is in bytes, two per UTF-16 code unit, so a 5-character string passes 10.
        sqlite3_bind_text16(stmt, index, text.utf16(), int(text.size() * 2), SQLITE_TRANSIENT);
        return;
    }
    }
}

void Statement::Bind(const std::function<QVariant(const QString &)> &resolve)
{
    const int count = sqlite3_bind_parameter_count(stmt_);
    for (int i = 1; i <= count; ++i) {
        const char *name = sqlite3_bind_parameter_name(stmt_, i);
        // A '?' parameter has no name, and only named parameters can be resolved.
        if (!name)
            ThrowLayerError(QStringLiteral("语句中有没有名字的参数（?），请用 :名字 的参数"));
        // Skips the prefix character, so ":CustCode" is resolved as "CustCode".
        BindValue(stmt_, i, resolve(QString::fromUtf8(name + 1)));
    }
}

bool Statement::Step()
{
    const int rc = sqlite3_step(stmt_);
    if (rc == SQLITE_ROW)
        return true;
    if (rc == SQLITE_DONE)
        return false;
    // Any other code, such as SQLITE_BUSY or a constraint failure, raises with the message of the
    // handle kept by PrepareNext.
    ThrowEngineError(handle_, rc);
}

bool Statement::ReturnsRows() const
{
    // A column count above 0 means the statement yields rows, which is known before any Step.
    return sqlite3_column_count(stmt_) > 0;
}

bool Statement::IsReadOnly() const
{
    return sqlite3_stmt_readonly(stmt_) != 0;
}

int Statement::ColumnCount() const
{
    return sqlite3_column_count(stmt_);
}

QString Statement::ColumnName(int column) const
{
    return QString::fromUtf8(sqlite3_column_name(stmt_, column));
}

QString Statement::OriginTable(int column) const
{
    return QString::fromUtf8(sqlite3_column_table_name(stmt_, column));
}

QString Statement::OriginColumn(int column) const
{
    return QString::fromUtf8(sqlite3_column_origin_name(stmt_, column));
}

std::vector<data::FieldDef> Statement::Columns() const
{
    std::vector<data::FieldDef> defs;
    const int count = ColumnCount();
    defs.reserve(size_t(count));
    for (int i = 0; i < count; ++i) {
        ColumnType t = TypeFromDeclaration(QString::fromUtf8(sqlite3_column_decltype(stmt_, i)));
        // Without a usable declaration, the storage class of the current row decides, so this
        // needs Step to have run first.
        if (t.type == ftUnknown)
            t = TypeFromValue(CellKind(i));
        defs.push_back({ColumnName(i), t.type, t.size});
    }
    return defs;
}

QVariant Statement::Value(int column) const
{
    switch (CellKind(column)) {
    case Kind::Null: return {};
    // Integers widen to qlonglong, so values beyond the int range survive.
    case Kind::Integer: return qlonglong(CellInt(column));
    case Kind::Float: return CellFloat(column);
    case Kind::Blob: return CellBlob(column);
    case Kind::Text: return CellText(column);
    }
    return {};
}

data::CellReader::Kind Statement::CellKind(int column) const
{
    switch (sqlite3_column_type(stmt_, column)) {
    case SQLITE_INTEGER: return Kind::Integer;
    case SQLITE_FLOAT: return Kind::Float;
    case SQLITE_TEXT: return Kind::Text;
    case SQLITE_BLOB: return Kind::Blob;
    default: return Kind::Null;
    }
}

std::int64_t Statement::CellInt(int column) const
{
    return sqlite3_column_int64(stmt_, column);
}

double Statement::CellFloat(int column) const
{
    return sqlite3_column_double(stmt_, column);
}

QString Statement::CellText(int column) const
{
    const char *text = reinterpret_cast<const char *>(sqlite3_column_text(stmt_, column));
    // The byte count is taken after sqlite3_column_text, so it matches the UTF-8 form that was
    // returned.
    return QString::fromUtf8(text, sqlite3_column_bytes(stmt_, column));
}

QByteArray Statement::CellBlob(int column) const
{
    const void *data = sqlite3_column_blob(stmt_, column);
    // Built from the byte count rather than a terminator, so embedded zero bytes are kept.
    return QByteArray(static_cast<const char *>(data), sqlite3_column_bytes(stmt_, column));
}

} // namespace db
