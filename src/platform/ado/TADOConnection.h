#pragma once
// The ADO connection the system's SQL Server code is written against: a connection string, connect and
// disconnect steps that a descendant overrides, the active check that opens a closed connection before a
// command, and Execute with or without a result set. Commands go to a session (Session.h).

#include "platform/ado/Session.h"
#include "platform/ado/TADORecordset.h"

#include <QString>

#include <memory>

enum TCursorLocation { clUseServer, clUseClient };
enum TCommandType { cmdUnknown, cmdText, cmdTable, cmdStoredProc };
using TExecuteOptions = unsigned;

class TADOConnection
{
public:
    static constexpr int DefaultConnectionTimeout = 15;
    static constexpr int DefaultCommandTimeout = 30;

    TADOConnection();
    virtual ~TADOConnection();
    TADOConnection(const TADOConnection &) = delete;
    TADOConnection &operator=(const TADOConnection &) = delete;

    const QString &ConnectionString() const { return connectionString_; }
    void SetConnectionString(const QString &text) { connectionString_ = text; }
    const QString &DefaultDatabase() const { return defaultDatabase_; }
    void SetDefaultDatabase(const QString &name) { defaultDatabase_ = name; }
    const QString &Provider() const { return provider_; }
    void SetProvider(const QString &provider) { provider_ = provider; }
    bool LoginPrompt() const { return loginPrompt_; }
    void SetLoginPrompt(bool on) { loginPrompt_ = on; }
    bool KeepConnection() const { return keepConnection_; }
    void SetKeepConnection(bool on) { keepConnection_ = on; }
    TCursorLocation CursorLocation() const { return cursorLocation_; }
    void SetCursorLocation(TCursorLocation location) { cursorLocation_ = location; }
    int ConnectionTimeout() const { return connectionTimeout_; } // seconds for a login
    void SetConnectionTimeout(int seconds) { connectionTimeout_ = seconds; }
    int CommandTimeout() const { return commandTimeout_; }
    void SetCommandTimeout(int seconds) { commandTimeout_ = seconds; }
    // The access layer's own version text.
    static QString Version();

    bool Connected() const;
    void SetConnected(bool on);
    void Open() { SetConnected(true); }
    void Close() { SetConnected(false); }
    // Opens a closed connection (which runs the connect step); true when connected afterwards.
    bool CheckActive();

    void Execute(const QString &commandText, int &recordsAffected, TExecuteOptions options = 0);
    _Recordset Execute(const QString &commandText, TCommandType commandType = cmdText, TExecuteOptions options = 0);

    // For the datasets and stored procedures on this connection; raises when not connected.
    ado::Session &ActiveSession();

protected:
    // The connect step: a session on the connection string; raises the session's error.
    virtual void DoConnect();
    // The disconnect step.
    virtual void DoDisconnect();
    // Around every Execute; the default does nothing.
    virtual void BeforeExecute(const QString &) {}
    virtual void AfterExecute(const QString &) {}

private:
    QString connectionString_;
    QString defaultDatabase_;
    QString provider_;
    bool loginPrompt_ = true;
    bool keepConnection_ = true;
    TCursorLocation cursorLocation_ = clUseClient;
    int connectionTimeout_ = DefaultConnectionTimeout;
    int commandTimeout_ = DefaultCommandTimeout;
    std::unique_ptr<ado::Session> session_;
};
