#pragma once
// A dataset filled from a result set: from a command text or a stored procedure run on its connection
// when it opens (the first result set), or from a result set handed to it. It reads; it stores nothing
// back. As a record provider it feeds a memory table's data driver. Like a client-side recordset it
// orders the rows it holds by its sort text, so a grid over it sorts by title click.

#include "platform/ado/TADOConnection.h"
#include "platform/ado/TParameters.h"
#include "platform/data/RecordProvider.h"
#include "platform/data/ServerSortedDataSet.h"
#include "platform/data/TDataSet.h"

enum TADOLockType { ltUnspecified, ltReadOnly, ltPessimistic, ltOptimistic, ltBatchOptimistic };

class TADODataSet : public TDataSet, public data::RecordProvider, public TServerSortedDataSet
{
public:
    explicit TADODataSet(const QString &name = {});
    ~TADODataSet() override;

    TADOConnection *Connection() const { return connection_; }
    void SetConnection(TADOConnection *connection) { connection_ = connection; }
    const QString &CommandText() const { return commandText_; }
    void SetCommandText(const QString &text) { commandText_ = text; }
    TCommandType CommandType() const { return commandType_; }
    void SetCommandType(TCommandType type) { commandType_ = type; }
    TADOLockType LockType() const { return lockType_; }
    void SetLockType(TADOLockType type) { lockType_ = type; }
    TParameters &Parameters() { return parameters_; }

    // Fills the dataset from a result set instead of a command (it opens with these rows).
    void SetResultSet(ado::ResultSet rows);

    data::RecordProvider *AsRecordProvider() override { return this; }
    void ReadRows(data::RowSink &sink) override;
    void ApplyRecord(data::RecordUpdate &update) override;
    bool FetchRecord(data::RecordUpdate &) override { return false; }

    // The sort text ("[A], [B] DESC"); empty: the order the rows were read in. While open it reorders
    // the rows at once, keeping the current record, and raises (order and text unchanged) when a name
    // is not a field. It applies again whenever the dataset opens, unless a name is no longer a field:
    // then it is dropped.
    QString Sort() const override { return sort_; }
    void SetSort(const QString &sortText) override;

protected:
    void DoOpenCursor() override;
    void DoApplyChange(RecordChange &) override;
    // Runs the command: the active check on the connection, then the statement or the procedure.
    ado::ProcResult RunCommand();

private:
    TADOConnection *connection_ = nullptr;
    QString commandText_;
    TCommandType commandType_ = cmdText;
    TADOLockType lockType_ = ltOptimistic;
    TParameters parameters_;
    bool hasResultSet_ = false;
    ado::ResultSet resultSet_;
    QString sort_;
    std::vector<Slot> readOrder_; // the rows as the result set gave them
};

class TADOStoredProc : public TADODataSet
{
public:
    explicit TADOStoredProc(const QString &name = {});
    const QString &ProcedureName() const { return CommandText(); }
    void SetProcedureName(const QString &name) { SetCommandText(name); }
    // Runs the procedure without keeping a result set; output parameters receive their values.
    void ExecProc();
};
