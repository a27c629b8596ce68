#pragma once
// One conversation with a SQL Server: log in (with a time-out), run a batch and read every result set it
// returns, call a stored procedure with typed parameters (its return status, output values and result
// sets), close. The ODBC session talks to a real server; the fake session answers from a script in tests.
// Every failure is an EDatabaseError carrying the server's or the driver's message, never the password.

#include "platform/data/DataErrors.h"
#include "platform/data/RowSink.h"

#include <QString>
#include <QVariant>

#include <functional>
#include <memory>
#include <vector>

namespace ado {

// Rows of one result set; values normalised for their column's type (data/FieldValue.h), Null invalid.
struct ResultSet
{
    std::vector<data::FieldDef> columns;
    std::vector<std::vector<QVariant>> rows;
    int ColumnIndex(const QString &name) const; // ignoring case; -1 when missing
};

struct BatchResult
{
    std::vector<ResultSet> sets;
    long long rowsAffected = -1; // of the last statement that reported a count
};

enum class ParamDirection { Input, Output, InputOutput, ReturnValue };

// One parameter of a procedure call. The type is a field type (ftInteger, ftWideString, ...); size is
// the room in characters for texts and bytes for binaries.
struct ProcParam
{
    QString name;
    TFieldType type = ftInteger;
    ParamDirection direction = ParamDirection::Input;
    int size = 0;
    QVariant value;
};

struct ProcResult
{
    std::vector<ResultSet> sets;
    // Filled for Output, InputOutput and ReturnValue parameters, in place.
    std::vector<ProcParam> params;
};

// What a login needs, taken apart from the connection string by the session.
struct LoginRequest
{
    QString connectionString;
    int loginTimeoutSeconds = 15;
};

class Session
{
public:
    virtual ~Session() = default;
    virtual void Connect(const LoginRequest &request) = 0;
    virtual bool Connected() const = 0;
    virtual BatchResult Execute(const QString &sql, int timeoutSeconds) = 0;
    // The procedure is called by name; parameters go by position, the ReturnValue one (at most one)
    // receives the return status.
    virtual ProcResult CallProc(const QString &procName, const std::vector<ProcParam> &params, int timeoutSeconds) = 0;
    virtual void Close() = 0;
    // The server's version text ("10.50.1600" style); empty when closed.
    virtual QString ServerVersion() const = 0;
};

using SessionFactory = std::function<std::unique_ptr<Session>()>;
// Every connection takes its session from the factory; the default opens ODBC sessions. Returns the
// factory it replaces (tests put a fake one in place and the previous one back).
SessionFactory SetSessionFactory(SessionFactory factory);
std::unique_ptr<Session> NewSession();

} // namespace ado
