#pragma once
// The data driver of a memory table fed from the SQL Server connection: its select command fills the
// table, its update, insert and delete commands store one record, its get-record command reads one
// record again. A command's text is either a procedure call, the procedure's name followed by
// ":Name" items (":Name OUT" for one the server writes back), or a plain statement. Parameters named
// after a field of the record take the record's value (unless the command keeps them); output values go back into the
// command's parameters and into the record's field of the same name.

#include "platform/ado/TADOConnection.h"
#include "platform/ado/TADODataSet.h"
#include "platform/ado/TParameters.h"
#include "platform/data/TDataSetDriverEh.h"

#include <QString>
#include <QStringList>

#include <memory>

class TADOCommandEh
{
public:
    QStringList &CommandText() { return commandText_; }
    const QStringList &CommandText() const { return commandText_; }
    void SetCommandText(const QStringList &lines) { commandText_ = lines; }
    TParameters &Parameters() { return parameters_; }
    const TParameters &Parameters() const { return parameters_; }
    bool IsEmpty() const { return commandText_.join(u'\n').trimmed().isEmpty(); }
    // Parameters that keep the value the program set, even where the record has a field of that name.
    QStringList &KeptParameters() { return kept_; }
    const QStringList &KeptParameters() const { return kept_; }

private:
    QStringList commandText_;
    TParameters parameters_;
    QStringList kept_;
};

class TADODataDriverEh : public TDataSetDriverEh
{
public:
    explicit TADODataDriverEh(const QString &name = {});
    ~TADODataDriverEh() override;

    TADOConnection *ADOConnection() const { return connection_; }
    void SetADOConnection(TADOConnection *connection) { connection_ = connection; }

    TADOCommandEh &SelectCommand() { return select_; }
    TADOCommandEh &UpdateCommand() { return update_; }
    TADOCommandEh &InsertCommand() { return insert_; }
    TADOCommandEh &DeleteCommand() { return delete_; }
    TADOCommandEh &GetrecCommand() { return getrec_; }

private:
    class Source;
    friend class Source;
    void ReadSelect(data::RowSink &sink);
    void Store(data::RecordUpdate &update);
    bool Fetch(data::RecordUpdate &update);
    // Runs a command with the record's values for parameters named after its fields; output values go
    // back into the parameters and the record.
    std::vector<ado::ResultSet> Run(TADOCommandEh &command, data::RecordUpdate *record);

    TADOConnection *connection_ = nullptr;
    TADOCommandEh select_, update_, insert_, delete_, getrec_;
    std::unique_ptr<Source> source_;
};
