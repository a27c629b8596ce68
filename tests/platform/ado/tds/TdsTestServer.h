#pragma once
// A test double of a SQL Server on a loopback port, speaking just enough of the TDS protocol for the
// ODBC driver: the pre-login (answering that encryption is not supported), the login with its
// acknowledgement or a login error, SQL batches and remote procedure calls answered from the test's
// script with column metadata, rows, a return status, output values or an error. It is a fixture for
// tests, not a server: one thread per connection, everything in memory, stopped by its destructor.

#include <QDateTime>
#include <QString>
#include <QVariant>

#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

namespace tds {

enum class ColumnType { Int, BigInt, Float, Bit, NVarChar, DateTime, VarBinary };

struct Column
{
    QString name;
    ColumnType type = ColumnType::Int;
    int size = 0; // characters for NVarChar
};

struct ResultSet
{
    std::vector<Column> columns;
    std::vector<std::vector<QVariant>> rows; // invalid QVariant: NULL
};

struct Answer
{
    std::vector<ResultSet> sets;
    std::optional<QString> error;  // sent as a server error (number 50000, class 16)
    long long rowCount = -1;       // a DONE count after the sets when not negative
    int returnStatus = 0;          // procedures
    std::vector<QVariant> outputs; // procedures: one value per output parameter, in order
};

struct Login
{
    QString hostName, userName, password, appName, serverName, database, language;
    quint32 tdsVersion = 0;
};

// One parameter of a procedure call as it arrived.
struct Param
{
    QString name;
    bool output = false;
    quint8 typeId = 0; // the TDS type number
    QVariant value;
};

struct RpcCall
{
    QString procName;
    std::vector<Param> params;
};

class TestServer
{
public:
    enum class Mode { Answer, SilentAfterAccept };

    explicit TestServer(Mode mode = Mode::Answer);
    ~TestServer();
    TestServer(const TestServer &) = delete;
    TestServer &operator=(const TestServer &) = delete;

    int Port() const { return port_; }

    // Set before the first connection; called on the connection's thread.
    std::function<QString(const Login &)> onLogin; // an error text refuses the login
    std::function<Answer(const QString &sql)> onBatch;
    std::function<Answer(const RpcCall &call)> onRpc;

    std::vector<Login> Logins() const;
    std::vector<QString> Batches() const;
    std::vector<RpcCall> Calls() const;

private:
    void AcceptLoop();
    void Serve(int fd);

    Mode mode_;
    int listenFd_ = -1;
    int port_ = 0;
    std::atomic<bool> stopping_{false};
    std::thread acceptThread_;
    mutable std::mutex mutex_;
    std::vector<std::thread> connections_;
    std::vector<int> openFds_;
    std::vector<Login> logins_;
    std::vector<QString> batches_;
    std::vector<RpcCall> calls_;
};

// Binds the socket `fd` to a free loopback port and returns the port.
int BindLoopback(int fd);
// A loopback port on which nothing listens (taken and given back at once).
int ClosedLoopbackPort();

} // namespace tds
