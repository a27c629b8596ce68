#pragma once
// A session for tests: logs in by a rule, answers statements and procedure calls from a script, and
// records every login, statement and parameter. All sessions made by one script share it, so a test
// sees the test connections and the real one alike.

#include "platform/ado/Session.h"

#include <QStringList>

#include <functional>
#include <map>

namespace ado {

class FakeSessionScript
{
public:
    struct Call
    {
        enum Kind { Connect, Statement, Proc, Close } kind;
        int session = 0;
        QString text; // connection string, statement or procedure name
        std::vector<ProcParam> params;
    };
    using StatementAnswer = std::function<BatchResult(const QString &sql, int session)>;
    using ProcAnswer = std::function<ProcResult(const std::vector<ProcParam> &params, int session)>;

    // Returns an error text to refuse a login, empty to accept. Without a rule every login succeeds.
    std::function<QString(const LoginRequest &)> login;
    QString serverVersion = QStringLiteral("10.50.1600");

    void Answer(const QString &sql, BatchResult result);
    void Answer(const QString &sql, StatementAnswer answer);
    void Fail(const QString &sql, const QString &message);
    // Statements without their own answer; without it they return nothing.
    void AnswerOthers(StatementAnswer answer) { others_ = std::move(answer); }
    void AnswerProc(const QString &name, ProcAnswer answer);

    const std::vector<Call> &Calls() const { return calls_; }
    QStringList Statements() const;
    QStringList Logins() const; // connection strings of successful and failed logins
    void ClearCalls() { calls_.clear(); }

    // A factory handing out sessions of this script; the script must outlive them.
    SessionFactory Factory();

private:
    friend class FakeSession;
    std::map<QString, StatementAnswer> statements_;
    std::map<QString, ProcAnswer> procs_;
    StatementAnswer others_;
    std::vector<Call> calls_;
    int nextSession_ = 0;
};

class FakeSession : public Session
{
public:
    explicit FakeSession(FakeSessionScript &script);
    void Connect(const LoginRequest &request) override;
    bool Connected() const override { return connected_; }
    BatchResult Execute(const QString &sql, int timeoutSeconds) override;
    ProcResult CallProc(const QString &procName, const std::vector<ProcParam> &params, int timeoutSeconds) override;
    void Close() override;
    QString ServerVersion() const override { return connected_ ? script_.serverVersion : QString(); }
    int Id() const { return id_; }

private:
    void CheckConnected() const;
    FakeSessionScript &script_;
    int id_;
    bool connected_ = false;
};

// A result set from column names with types and rows of values, for scripts.
ResultSet MakeResultSet(const std::vector<data::FieldDef> &columns, const std::vector<std::vector<QVariant>> &rows);

} // namespace ado
