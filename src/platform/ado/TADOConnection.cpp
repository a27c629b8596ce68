/*
 * Drives one session at a time: opening takes a new session from the factory and logs it in, and
 * closing closes and drops it. Both Execute forms run through the active session between the
 * BeforeExecute and AfterExecute hooks.
 */
#include "platform/ado/TADOConnection.h"

#ifndef MIRDANE_ODBC_VERSION
// Without a build-time definition, Version returns an empty text.
#define MIRDANE_ODBC_VERSION ""
#endif

TADOConnection::TADOConnection() = default;

TADOConnection::~TADOConnection()
{
    // Closes the session directly, not through DoDisconnect, so a descendant's disconnect step
    // does not run here.
    if (session_)
        session_->Close();
}

QString TADOConnection::Version()
{
    return QStringLiteral(MIRDANE_ODBC_VERSION);
}

bool TADOConnection::Connected() const
{
    return session_ && session_->Connected();
}

void TADOConnection::SetConnected(bool on)
{
    // Asking for the state it already has does nothing, so Open on an open connection does not
    // reconnect.
    if (on == Connected())
        return;
    if (on)
        DoConnect();
    else
        DoDisconnect();
}

bool TADOConnection::CheckActive()
{
    if (!Connected())
        Open();
    return Connected();
}

void TADOConnection::DoConnect()
{
    auto session = ado::NewSession();
    session->Connect({connectionString_, connectionTimeout_});
    // The new session replaces session_ only after Connect returns; when Connect raises, session_
    // is left as it was.
    session_ = std::move(session);
}

void TADOConnection::DoDisconnect()
{
    if (session_)
        session_->Close();
    session_.reset();
}

ado::Session &TADOConnection::ActiveSession()
{
    if (!Connected())
        throw EDatabaseError(QStringLiteral("数据库连接未打开！"));
    return *session_;
}

void TADOConnection::Execute(const QString &commandText, int &recordsAffected, TExecuteOptions)
{
    BeforeExecute(commandText);
    const ado::BatchResult result = ActiveSession().Execute(commandText, commandTimeout_);
    // -1 when no statement reported a count; the count is narrowed to int.
    recordsAffected = int(result.rowsAffected);
    // A raising session skips AfterExecute.
    AfterExecute(commandText);
}

_Recordset TADOConnection::Execute(const QString &commandText, TCommandType commandType, TExecuteOptions)
{
    BeforeExecute(commandText);
    std::vector<ado::ResultSet> sets;
    // The procedure is called with no parameters, and only its result sets are kept.
    if (commandType == cmdStoredProc)
        sets = ActiveSession().CallProc(commandText, {}, commandTimeout_).sets;
    else
        sets = ActiveSession().Execute(commandText, commandTimeout_).sets;
    auto recordset = std::make_shared<TADORecordset>(std::move(sets));
    AfterExecute(commandText);
    return recordset;
}
