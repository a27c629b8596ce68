#pragma once
// A query on the package connection. As a dataset it reads all rows of its statement on open, with
// fields typed from the columns' declared types, and stores its own edits at once. As a provider it
// streams its rows into a memory table's data driver and stores the driver's changes, through its update
// object's statements or, without them, through statements it writes for its update table. A change or
// deletion that finds no record in the package is refused with a message, never reported as done.

#include "platform/data/RecordProvider.h"
#include "platform/data/TDataSet.h"
#include "platform/db/RecordWriter.h"
#include "platform/db/SqlLines.h"
#include "platform/db/TADParams.h"

#include <QString>

#include <vector>

class TADConnection;
class TADUpdateSQL;

struct TADUpdateOptions
{
    // The table the written statements change; without it, the one table the columns come from.
    QString UpdateTableName;
    // Key fields separated by ';'; without them the data driver's, the fields flagged as key, the
    // table's primary key, or else every column's old value.
    QString KeyFields;
};

class TADQuery : public TDataSet, public data::RecordProvider
{
public:
    explicit TADQuery(const QString &name = {});
    ~TADQuery() override;

    TADConnection *Connection() const { return connection_; }
    void SetConnection(TADConnection *connection);
    db::SqlLines &SQL() { return sql_; }
    const db::SqlLines &SQL() const { return sql_; }
    TADParams &Params() { return params_; }
    TADParam *ParamByName(const QString &name) const { return params_.ParamByName(name); }
    TADParam *FindParam(const QString &name) const { return params_.FindParam(name); }
    TADUpdateSQL *UpdateObject() const { return updateObject_; }
    void SetUpdateObject(TADUpdateSQL *updateObject) { updateObject_ = updateObject; }
    TADUpdateOptions &UpdateOptions() { return updateOptions_; }

    // Runs every statement of the text; returns the rows they changed (also RowsAffected).
    int ExecSQL();
    int RowsAffected() const { return rowsAffected_; }

    data::RecordProvider *AsRecordProvider() override { return this; }
    void ReadRows(data::RowSink &sink) override;
    void ApplyRecord(data::RecordUpdate &update) override;
    bool FetchRecord(data::RecordUpdate &update) override;

    // The connection closes: close with it.
    void ConnectionClosing();

protected:
    void DoOpenCursor() override;
    void DoApplyChange(RecordChange &change) override;
    bool DoFetchRecord(std::vector<QVariant> &values) override;
    QStringList BookmarkKeyFields() const override;

private:
    QVariant ParamValue(const QString &name) const;
    // Runs every statement of the text; the rows they changed.
    int RunText(sqlite3 *handle);
    db::WriteTarget WriteTarget() const;
    std::function<std::optional<QVariant>(const QString &)> OwnParams() const;

    TADConnection *connection_ = nullptr;
    db::SqlLines sql_;
    TADParams params_;
    TADUpdateSQL *updateObject_ = nullptr;
    TADUpdateOptions updateOptions_;
    int rowsAffected_ = 0;
    std::vector<db::ColumnOrigin> origins_; // of the last read

    friend class RecordWriterAccess;
};
