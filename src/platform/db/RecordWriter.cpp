/*
 * Writes one record's change to the package. WriteStatement finds the table the fields belong to,
 * maps each field to a column of that table, picks the key fields, and builds an INSERT, UPDATE,
 * DELETE or SELECT whose parameters are named NEW_field, OLD_field or plain field.
 * RunRecordStatements prepares that text, or any other statement text, one statement at a time
 * inside a SavePoint. It binds each parameter from the record's values and copies the first
 * returned row back into newValues. An error, or a write that touched no row, leaves the savepoint
 * undone; otherwise the savepoint is released, which commits when it opened the transaction.
 */
#include "platform/db/RecordWriter.h"

#include "platform/data/DataErrors.h"
#include "platform/db/EngineError.h"
#include "platform/db/Statement.h"

#include <QScopeGuard>

#include <sqlite3.h>

namespace db {

namespace {

// Each double quote is doubled, so a name containing quotes is still read as one identifier.
QString Quoted(const QString &identifier)
{
    QString q = identifier;
    q.replace(u'"', QStringLiteral("\"\""));
    return u'"' + q + u'"';
}

// Only letters, digits and underscores pass; any other field name maps to no column and is left
// out of every statement.
bool IsPlainName(const QString &name)
{
    if (name.isEmpty())
        return false;
    for (QChar c : name) {
        if (!(c.isLetterOrNumber() || c == u'_'))
            return false;
    }
    return true;
}

struct TableColumn
{
    QString name;
    int pk; // position in the primary key, 0 when not part of it
};

std::vector<TableColumn> TableColumns(sqlite3 *handle, const QString &table)
{
    std::vector<TableColumn> columns;
    Statement stmt;
    const QByteArray sql = QStringLiteral("PRAGMA table_info(%1)").arg(Quoted(table)).toUtf8();
    int offset = 0;
    if (stmt.PrepareNext(handle, sql, offset)) {
        while (stmt.Step())
            columns.push_back({stmt.CellText(1), int(stmt.CellInt(5))});
    }
    return columns;
}

// Executes one statement (no rows expected) and returns nothing; used for savepoints.
void Exec(sqlite3 *handle, const char *sql)
{
    char *error = nullptr;
    const int rc = sqlite3_exec(handle, sql, nullptr, nullptr, &error);
    sqlite3_free(error);
    if (rc != SQLITE_OK)
        ThrowEngineError(handle, rc);
}

// One record's statements stored whole or not at all. When the savepoint began the transaction, its
// release is the commit; a commit refused (another program still reading past the busy wait) leaves
// the whole transaction undone, so no change waits in an open transaction to be lost at exit.
class SavePoint
{
public:
    // A nonzero autocommit means no transaction is open yet, so this savepoint starts one and its
    // release is the commit.
    explicit SavePoint(sqlite3 *handle) : handle_(handle), beganTransaction_(sqlite3_get_autocommit(handle) != 0)
    {
        Exec(handle_, "SAVEPOINT mirdane_record");
    }
    ~SavePoint()
    {
        if (open_)
            Undo();
    }
    SavePoint(const SavePoint &) = delete;
    SavePoint &operator=(const SavePoint &) = delete;

    void Release()
    {
        const int rc = sqlite3_exec(handle_, "RELEASE mirdane_record", nullptr, nullptr, nullptr);
        if (rc == SQLITE_OK) {
            open_ = false;
            return;
        }
        // The guard runs Undo while the exception unwinds, after ThrowEngineError has read the
        // failed release's error from the connection.
        const auto undo = qScopeGuard([this] { Undo(); });
        ThrowEngineError(handle_, rc); // reads the error before the undo replaces it
    }

private:
    void Undo() noexcept
    {
        open_ = false;
        // Autocommit is checked first because the transaction may already have ended, and then
        // there is nothing left to roll back.
        if (beganTransaction_) {
            if (!sqlite3_get_autocommit(handle_))
                sqlite3_exec(handle_, "ROLLBACK", nullptr, nullptr, nullptr);
            return;
        }
        // Inside an outer transaction only this record's work is undone; the release then removes
        // the savepoint and leaves the outer transaction open.
        sqlite3_exec(handle_, "ROLLBACK TO mirdane_record", nullptr, nullptr, nullptr);
        sqlite3_exec(handle_, "RELEASE mirdane_record", nullptr, nullptr, nullptr);
    }

    sqlite3 *handle_;
    bool beganTransaction_;
    bool open_ = true;
};

QString NoRowMessage(data::RecordAction action)
{
    switch (action) {
    case data::RecordAction::Modify:
        return QStringLiteral("保存失败：数据包中找不到要修改的记录（可能已被删除，或关键字段已改变），修改没有写入。");
    case data::RecordAction::Delete: return QStringLiteral("删除失败：数据包中找不到要删除的记录，没有删除任何数据。");
    default: return QStringLiteral("新增失败：数据包没有写入新记录。");
    }
}

} // namespace

QString WriteStatement(sqlite3 *handle, const WriteTarget &target, const data::RecordUpdate &update)
{
    QString table = target.table.trimmed();
    // With no table given, every column that has a source table must come from the same one,
    // compared without regard to case.
    if (table.isEmpty()) {
        for (const ColumnOrigin &o : target.origins) {
            if (o.table.isEmpty())
                continue;
            if (table.isEmpty())
                table = o.table;
            else if (table.compare(o.table, Qt::CaseInsensitive) != 0)
                ThrowLayerError(QStringLiteral("数据来自多个表，请指定要更新的表"));
        }
    }
    if (table.isEmpty())
        ThrowLayerError(QStringLiteral("无法确定要更新的表"));
    const std::vector<TableColumn> columns = TableColumns(handle, table);
    if (columns.empty())
        ThrowLayerError(QStringLiteral("表“%1”不存在").arg(table));

    // The table column of each field: its origin in this table, or a column of its own name.
    auto columnOf = [&](const QString &field) -> QString {
        if (!IsPlainName(field))
            return {};
        for (const ColumnOrigin &o : target.origins) {
            if (o.column.compare(field, Qt::CaseInsensitive) == 0 && o.table.compare(table, Qt::CaseInsensitive) == 0)
                return o.origin;
        }
        for (const TableColumn &c : columns) {
            if (c.name.compare(field, Qt::CaseInsensitive) == 0)
                return c.name;
        }
        return {};
    };
    std::vector<QString> column(size_t(update.fieldNames.size()));
    for (qsizetype i = 0; i < update.fieldNames.size(); ++i)
        column[size_t(i)] = columnOf(update.fieldNames[i]);

    // Key fields: the query's, the driver's, the flagged ones, the primary key, or every column.
    std::vector<int> keys;
    auto fromNames = [&](const QStringList &names) {
        keys.clear();
        for (const QString &n : names) {
            const int i = update.FieldIndex(n.trimmed());
            if (i < 0 || column[size_t(i)].isEmpty())
                return false;
            keys.push_back(i);
        }
        return !keys.empty();
    };
    QStringList flagged, primary;
    for (qsizetype i = 0; i < update.fieldNames.size(); ++i) {
        if (update.flags[size_t(i)] & pfInKey)
            flagged.append(update.fieldNames[i]);
        for (const TableColumn &c : columns) {
            if (c.pk > 0 && c.name.compare(column[size_t(i)], Qt::CaseInsensitive) == 0)
                primary.append(update.fieldNames[i]);
        }
    }
    // Each source is tried in turn, and a source counts only when all its names are fields that
    // map to columns. When none qualifies, the fields flagged for the WHERE clause are used
    // instead.
    if (!fromNames(target.keyFields) && !fromNames(update.keyFields) && !fromNames(flagged) && !fromNames(primary)) {
        keys.clear();
        for (qsizetype i = 0; i < update.fieldNames.size(); ++i) {
            if (!column[size_t(i)].isEmpty() && (update.flags[size_t(i)] & pfInWhere))
                keys.push_back(int(i));
        }
    }
    const bool fetch = update.action == data::RecordAction::Fetch;
    QStringList where;
    // IS rather than = so that a Null key matches a Null column, as in "CustCode" IS
    // :OLD_CustCode. A fetch binds the current values because it has no old ones.
    for (int k : keys)
        where.append(
            QStringLiteral("%1 IS :%2%3")
                .arg(Quoted(column[size_t(k)]), fetch ? QString() : QStringLiteral("OLD_"), update.fieldNames[k]));
    if (where.isEmpty() && update.action != data::RecordAction::Insert)
        ThrowLayerError(QStringLiteral("无法确定表“%1”的记录关键字段").arg(table));

    QStringList names, values;
    switch (update.action) {
    case data::RecordAction::Insert:
        for (qsizetype i = 0; i < update.fieldNames.size(); ++i) {
            // Fields without a valid new value are left out, so the table's defaults fill them.
            if (!column[size_t(i)].isEmpty() && (update.flags[size_t(i)] & pfInUpdate)
                && update.newValues[size_t(i)].isValid()) {
                names.append(Quoted(column[size_t(i)]));
                values.append(QStringLiteral(":NEW_") + update.fieldNames[i]);
            }
        }
        if (names.isEmpty())
            return QStringLiteral("INSERT INTO %1 DEFAULT VALUES").arg(Quoted(table));
        return QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
            .arg(Quoted(table), names.join(u','), values.join(u','));
    case data::RecordAction::Modify:
        for (qsizetype i = 0; i < update.fieldNames.size(); ++i) {
            if (!column[size_t(i)].isEmpty() && (update.flags[size_t(i)] & pfInUpdate) && update.changed[size_t(i)])
                names.append(QStringLiteral("%1 = :NEW_%2").arg(Quoted(column[size_t(i)]), update.fieldNames[i]));
        }
        // An empty result tells the caller that the modification changed no column, so there is
        // nothing to run.
        if (names.isEmpty())
            return {};
        return QStringLiteral("UPDATE %1 SET %2 WHERE %3").arg(Quoted(table), names.join(u", "), where.join(u" AND "));
    case data::RecordAction::Delete:
        return QStringLiteral("DELETE FROM %1 WHERE %2").arg(Quoted(table), where.join(u" AND "));
    case data::RecordAction::Fetch:
        for (qsizetype i = 0; i < update.fieldNames.size(); ++i) {
            if (!column[size_t(i)].isEmpty())
                names.append(QStringLiteral("%1 AS %2").arg(Quoted(column[size_t(i)]), Quoted(update.fieldNames[i])));
        }
        return QStringLiteral("SELECT %1 FROM %2 WHERE %3 LIMIT 1")
            .arg(names.join(u", "), Quoted(table), where.join(u" AND "));
    }
    return {};
}

bool RunRecordStatements(sqlite3 *handle, const QString &sql, data::RecordUpdate &update,
                         const std::function<std::optional<QVariant>(const QString &)> &extra)
{
    // NEW_ and OLD_ pick that side of the named field; a plain field name means the old value for
    // a delete and the new value otherwise; extra answers what remains, and any other name raises.
    auto resolve = [&](const QString &name) -> QVariant {
        const bool isNew = name.startsWith(QLatin1String("NEW_"), Qt::CaseInsensitive);
        const bool isOld = name.startsWith(QLatin1String("OLD_"), Qt::CaseInsensitive);
        if (isNew || isOld) {
            const int i = update.FieldIndex(name.mid(4));
            if (i >= 0)
                return isOld ? update.oldValues[size_t(i)] : update.newValues[size_t(i)];
        }
        const int i = update.FieldIndex(name);
        if (i >= 0)
            return update.action == data::RecordAction::Delete ? update.oldValues[size_t(i)]
                                                               : update.newValues[size_t(i)];
        if (extra) {
            if (auto v = extra(name))
                return *v;
        }
        ThrowLayerError(QStringLiteral("更新语句的参数“%1”没有对应的字段").arg(name));
    };

    SavePoint savepoint(handle);
    const QByteArray utf8 = sql.toUtf8();
    int offset = 0;
    int changed = 0;
    bool writes = false;
    bool gotRow = false;
    Statement stmt;
    while (stmt.PrepareNext(handle, utf8, offset)) {
        stmt.Bind(resolve);
        const bool readOnly = stmt.IsReadOnly();
        const int before = sqlite3_total_changes(handle);
        bool row = stmt.Step();
        // Only the first row of the first statement that returns rows is copied back; fields with
        // no column of the same name keep their values.
        if (row && stmt.ReturnsRows() && !gotRow) {
            gotRow = true;
            for (int c = 0; c < stmt.ColumnCount(); ++c) {
                const int i = update.FieldIndex(stmt.ColumnName(c));
                if (i >= 0)
                    update.newValues[size_t(i)] = stmt.Value(c);
            }
        }
        // Each statement is stepped to its end, so the rows of a statement that writes as it
        // returns them are all written.
        while (row)
            row = stmt.Step();
        if (!readOnly) {
            writes = true;
            // total_changes counts rows written by every statement, so the difference taken around
            // one statement is its own count.
            changed += sqlite3_total_changes(handle) - before;
        }
    }
    // Text made only of read-only statements never raises here. The throw comes before Release, so
    // the savepoint's destructor undoes everything.
    if (update.action != data::RecordAction::Fetch && writes && changed == 0)
        throw EDatabaseError(NoRowMessage(update.action));
    savepoint.Release();
    return gotRow;
}

} // namespace db
