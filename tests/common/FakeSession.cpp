/*
 * Scripted database sessions for tests. A script maps exact statement texts and procedure names to
 * answers, and each session its factory makes logs logins, statements, procedure calls and closes
 * into the script's one call list, tagged with the session's own number. Execute and CallProc
 * throw until Connect has succeeded. Statements are looked up by exact text, so one that differs
 * by a single space gets the catch-all answer or an empty result.
 */
#include "common/FakeSession.h"

#include "platform/data/FieldValue.h"

namespace ado {

void FakeSessionScript::Answer(const QString &sql, BatchResult result)
{
    // The result is captured in the answer, so each run of the statement returns that same result
    // in every session.
    statements_[sql] = [result](const QString &, int) { return result; };
}

void FakeSessionScript::Answer(const QString &sql, StatementAnswer answer)
{
    statements_[sql] = std::move(answer);
}

void FakeSessionScript::Fail(const QString &sql, const QString &message)
{
    // The error is thrown only when the statement runs, after Execute has logged it.
    statements_[sql] = [message](const QString &, int) -> BatchResult { throw EDatabaseError(message); };
}

void FakeSessionScript::AnswerProc(const QString &name, ProcAnswer answer)
{
    procs_[name] = std::move(answer);
}

QStringList FakeSessionScript::Statements() const
{
    QStringList out;
    for (const Call &c : calls_)
        if (c.kind == Call::Statement)
            out << c.text;
    return out;
}

QStringList FakeSessionScript::Logins() const
{
    QStringList out;
    for (const Call &c : calls_)
        if (c.kind == Call::Connect)
            out << c.text;
    return out;
}

SessionFactory FakeSessionScript::Factory()
{
    // The factory captures this, so every session it makes holds a reference into the script.
    return [this] { return std::make_unique<FakeSession>(*this); };
}

// Session numbers start at 1 and count up per script: the third session made gets id 3.
FakeSession::FakeSession(FakeSessionScript &script) : script_(script), id_(++script.nextSession_) {}

void FakeSession::Connect(const LoginRequest &request)
{
    // The login is logged before the rule is asked, so refused logins appear in Logins too.
    script_.calls_.push_back({FakeSessionScript::Call::Connect, id_, request.connectionString, {}});
    if (script_.login) {
        const QString refused = script_.login(request);
        if (!refused.isEmpty())
            throw EDatabaseError(refused);
    }
    connected_ = true;
}

void FakeSession::CheckConnected() const
{
    if (!connected_)
        throw EDatabaseError(QStringLiteral("数据库连接未打开！"));
}

BatchResult FakeSession::Execute(const QString &sql, int)
{
    CheckConnected();
    // Logged before the answer runs, so a statement scripted to fail is still recorded.
    script_.calls_.push_back({FakeSessionScript::Call::Statement, id_, sql, {}});
    const auto it = script_.statements_.find(sql);
    if (it != script_.statements_.end())
        return it->second(sql, id_);
    if (script_.others_)
        return script_.others_(sql, id_);
    // With neither its own answer nor a catch-all, the statement returns an empty result.
    return {};
}

ProcResult FakeSession::CallProc(const QString &procName, const std::vector<ProcParam> &params, int)
{
    CheckConnected();
    script_.calls_.push_back({FakeSessionScript::Call::Proc, id_, procName, params});
    const auto it = script_.procs_.find(procName);
    if (it == script_.procs_.end())
        throw EDatabaseError(QStringLiteral("找不到存储过程 '%1'。").arg(procName));
    ProcResult result = it->second(params, id_);
    // An answer that leaves the parameters empty gets the call's own parameters back, so the
    // inputs are echoed as outputs.
    if (result.params.empty())
        result.params = params;
    return result;
}

void FakeSession::Close()
{
    // Only a connected session logs a Close, so a second Close logs nothing.
    if (connected_)
        script_.calls_.push_back({FakeSessionScript::Call::Close, id_, {}, {}});
    connected_ = false;
}

ResultSet MakeResultSet(const std::vector<data::FieldDef> &columns, const std::vector<std::vector<QVariant>> &rows)
{
    ResultSet set;
    set.columns = columns;
    for (const auto &row : rows) {
        std::vector<QVariant> values;
        for (size_t i = 0; i < columns.size(); ++i)
            values.push_back(i < row.size() ? data::NormalizeValue(columns[i].type, row[i]) : QVariant());
        set.rows.push_back(std::move(values));
    }
    return set;
}

} // namespace ado
