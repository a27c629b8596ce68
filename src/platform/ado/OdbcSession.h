#pragma once
// A session on a real SQL Server through unixODBC and the FreeTDS driver, with the UTF-16 ("W") calls
// only, so that Chinese user names, passwords and values arrive intact.
//
// The connection string may use the provider's keys (Data Source, User ID, Password, Initial Catalog,
// Application Name) or the driver's (SERVER, UID, PWD, DATABASE, APP); the server text is resolved
// first (ServerAddress.h), so the driver never runs its own instance lookup.

#include "platform/ado/Session.h"

namespace ado {

class OdbcSession : public Session
{
public:
    OdbcSession();
    ~OdbcSession() override;
    OdbcSession(const OdbcSession &) = delete;
    OdbcSession &operator=(const OdbcSession &) = delete;

    void Connect(const LoginRequest &request) override;
    bool Connected() const override { return connected_; }
    BatchResult Execute(const QString &sql, int timeoutSeconds) override;
    ProcResult CallProc(const QString &procName, const std::vector<ProcParam> &params, int timeoutSeconds) override;
    void Close() override;
    QString ServerVersion() const override;

    // The browser port used for "host\INSTANCE" (tests point it at their own listener).
    static void SetBrowserPort(int port);

private:
    void *env_ = nullptr;
    void *dbc_ = nullptr;
    bool connected_ = false;
    QString password_; // kept only to keep it out of error texts
};

} // namespace ado
