/*
 * A dataset whose rows come from a SQL text run on a TADConnection. Changing the text closes the
 * query and rebuilds its parameters. Opening reads rows through ReadRows into the dataset's
 * loader, and ExecSQL runs every statement and counts changes. Edits are written per record,
 * either through an update object's SQL or through a generated statement, inside the connection's
 * WriteToPackage. The query registers with its connection, so closing the connection closes it.
 */
#include "platform/db/TADQuery.h"

#include "platform/data/DataErrors.h"
#include "platform/db/EngineError.h"
#include "platform/db/RecordWriter.h"
#include "platform/db/Statement.h"
#include "platform/db/TADConnection.h"
#include "platform/db/TADUpdateSQL.h"

#include <sqlite3.h>

TADQuery::TADQuery(const QString &name) : TDataSet(name)
{
    // Each change to the text closes the query first; Rebuild then keeps the values of names that
    // stay, so going from ":A" to ":A and :B" keeps A and leaves B unassigned.
    sql_.OnChange = [this] {
        Close();
        params_.Rebuild(db::ParameterNames(sql_.Text()));
    };
}

TADQuery::~TADQuery()
{
    if (connection_)
        connection_->Detach(this);
}

void TADQuery::SetConnection(TADConnection *connection)
{
    if (connection_ == connection)
        return;
    // Leaves the old connection's list before joining the new one, so each list names only its own
    // queries.
    if (connection_)
        connection_->Detach(this);
    connection_ = connection;
    if (connection_)
        connection_->Attach(this);
}

void TADQuery::ConnectionClosing()
{
    Close();
}

QVariant TADQuery::ParamValue(const QString &name) const
{
    TADParam *p = params_.FindParam(name);
    // An unassigned parameter raises rather than binding Null.
    if (!p || !p->IsAssigned())
        db::ThrowLayerError(QStringLiteral("参数“%1”没有值").arg(name));
    return p->Value();
}

static sqlite3 *HandleOf(const TADConnection *connection, const QString &query)
{
    if (!connection)
        db::ThrowLayerError(QStringLiteral("%1: 查询没有指定数据库连接").arg(query));
    return connection->CheckHandle();
}

int TADQuery::ExecSQL()
{
    // Checks the connection and its handle first, so a missing connection raises the layer's
    // message instead of being dereferenced.
    HandleOf(connection_, Name());
    // After a reopen, RunText runs again from the first statement of the text.
    rowsAffected_ = connection_->WriteToPackage([this](sqlite3 *handle) { return RunText(handle); });
    return rowsAffected_;
}

int TADQuery::RunText(sqlite3 *handle)
{
    const QByteArray utf8 = sql_.Text().toUtf8();
    int offset = 0;
    int changed = 0;
    db::Statement stmt;
    while (stmt.PrepareNext(handle, utf8, offset)) {
        stmt.Bind([this](const QString &name) { return ParamValue(name); });
        const bool writes = !stmt.IsReadOnly();
        const int before = sqlite3_total_changes(handle);
        while (stmt.Step()) {
        }
        if (writes)
            changed += sqlite3_total_changes(handle) - before;
    }
    return changed;
}

void TADQuery::ReadRows(data::RowSink &sink)
{
    sqlite3 *handle = HandleOf(connection_, Name());
    const QByteArray utf8 = sql_.Text().toUtf8();
    int offset = 0;
    bool gotResult = false;
    db::Statement stmt;
    while (stmt.PrepareNext(handle, utf8, offset)) {
        stmt.Bind([this](const QString &name) { return ParamValue(name); });
        // A statement without result columns is run to the end and skipped; only the one statement
        // that returns rows feeds the sink.
        if (!stmt.ReturnsRows()) {
            while (stmt.Step()) {
            }
            continue;
        }
        // A second statement that returns rows raises.
        if (gotResult)
            db::ThrowLayerError(QStringLiteral("%1: 查询文本中有多个返回数据的语句").arg(Name()));
        gotResult = true;
        // Steps once before reading the columns, because Columns falls back to the first row's
        // storage classes when a column has no declared type.
        bool row = stmt.Step();
        // The columns' origin tables and names are kept for WriteTarget when records are written
        // back.
        origins_.clear();
        for (int c = 0; c < stmt.ColumnCount(); ++c)
            origins_.push_back({stmt.ColumnName(c), stmt.OriginTable(c), stmt.OriginColumn(c)});
        sink.Columns(stmt.Columns());
        while (row) {
            sink.Row(stmt);
            row = stmt.Step();
        }
    }
    if (!gotResult)
        db::ThrowLayerError(QStringLiteral("%1: 查询没有返回数据").arg(Name()));
}

void TADQuery::ApplyRecord(data::RecordUpdate &update)
{
    sqlite3 *handle = HandleOf(connection_, Name());
    QString sql;
    // The update object's SQL for this action wins when it is not empty.
    if (updateObject_ && !updateObject_->SQLFor(update.action).IsEmpty()) {
        sql = updateObject_->SQLFor(update.action).Text();
    } else {
        sql = db::WriteStatement(handle, WriteTarget(), update);
        if (sql.isEmpty())
            return; // a modification that changed no column: nothing to write
    }
    // The package deleted while the program ran and the very same file put back: saved there.
    connection_->WriteToPackage(
        [&](sqlite3 *current) { return db::RunRecordStatements(current, sql, update, OwnParams()); });
}

db::WriteTarget TADQuery::WriteTarget() const
{
    db::WriteTarget target;
    target.table = updateOptions_.UpdateTableName;
    target.origins = origins_;
    // KeyFields is ';'-separated: "Id;;Code" gives Id and Code, with empty parts dropped.
    target.keyFields = updateOptions_.KeyFields.split(u';', Qt::SkipEmptyParts);
    return target;
}

std::function<std::optional<QVariant>(const QString &)> TADQuery::OwnParams() const
{
    return [this](const QString &name) -> std::optional<QVariant> {
        // An absent or unassigned parameter gives nullopt, which keeps it apart from an assigned
        // Null.
        if (TADParam *p = params_.FindParam(name); p && p->IsAssigned())
            return p->Value();
        return std::nullopt;
    };
}

bool TADQuery::FetchRecord(data::RecordUpdate &update)
{
    sqlite3 *handle = HandleOf(connection_, Name());
    // Marked as a fetch before the statement is chosen.
    update.action = data::RecordAction::Fetch;
    QString sql;
    if (updateObject_ && !updateObject_->FetchRowSQL().IsEmpty()) {
        sql = updateObject_->FetchRowSQL().Text();
    } else {
        try {
            sql = db::WriteStatement(handle, WriteTarget(), update);
        } catch (const EDatabaseError &) {
            return false; // no table or key to read the record by: keep it as it is
        }
    }
    return db::RunRecordStatements(handle, sql, update, OwnParams());
}

void TADQuery::DoOpenCursor()
{
    RowLoader loader(*this);
    ReadRows(loader);
}

void TADQuery::DoApplyChange(RecordChange &change)
{
    data::RecordUpdate update =
        data::MakeRecordUpdate(*this, change.kind, change.oldValues, change.newValues, change.changed);
    ApplyRecord(update);
    // The statements may change update.newValues; they are handed back to the dataset.
    change.newValues = update.newValues;
}

bool TADQuery::DoFetchRecord(std::vector<QVariant> &values)
{
    // Old and new values are both the current values, and no field is marked as changed.
    data::RecordUpdate update = data::MakeRecordUpdate(*this, data::RecordAction::Fetch, values, values,
                                                       std::vector<bool>(values.size(), false));
    if (!FetchRecord(update))
        return false;
    values = update.newValues;
    return true;
}

QStringList TADQuery::BookmarkKeyFields() const
{
    QStringList keys;
    // Unlike WriteTarget, each key name is trimmed here.
    for (const QString &k : updateOptions_.KeyFields.split(u';', Qt::SkipEmptyParts))
        keys.append(k.trimmed());
    return keys;
}
