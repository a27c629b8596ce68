/*
 * Turns a server text into a host and a port, asking the server's browser service for the port of
 * a named instance over UDP. ResolveServer splits off ",port", then "\instance", and maps local
 * aliases through LocalHost. It calls QueryInstancePort only when an instance is named and no port
 * is given. QueryInstancePort resolves the host, connects a datagram socket, sends one request,
 * waits within the time-out and reads the port with PortFromAnswer; Fd closes the socket on every
 * return path.
 */
#include "platform/ado/ServerAddress.h"

#include "platform/data/DataErrors.h"
#include "platform/text/AnsiCodePage.h"

#include <QByteArray>
#include <QElapsedTimer>
#include <QStringList>

#include <netdb.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace ado {

namespace {

// Empty text, "." and "(Local)" in any case give the loopback address; any other text comes back
// trimmed.
QString LocalHost(const QString &host)
{
    const QString h = host.trimmed();
    if (h.isEmpty() || h == QLatin1String(".") || h.compare(QLatin1String("(Local)"), Qt::CaseInsensitive) == 0)
        return QStringLiteral("127.0.0.1");
    return h;
}

// Owns one socket descriptor and closes it at scope exit, so every early return in
// QueryInstancePort releases it; a negative value from a failed socket() is not closed, and
// copying is deleted so it is closed at most once.
class Fd
{
public:
    explicit Fd(int fd) : fd_(fd) {}
    ~Fd()
    {
        if (fd_ >= 0)
            ::close(fd_);
    }
    Fd(const Fd &) = delete;
    Fd &operator=(const Fd &) = delete;
    int get() const { return fd_; }

private:
    int fd_;
};

// The answer's data holds one record per instance, each "Key;Value;" pairs ended by an empty item,
// in the system's ANSI code page. The port follows the key "tcp" in the asked instance's record.
int PortFromAnswer(const QByteArray &data, const QString &instance)
{
    // Splitting on ";;" ends each record at its empty item; for example
    // "InstanceName;A;tcp;1433;;" gives one record with name A and port 1433.
    for (const QString &record : text::FromAnsi(data).split(QStringLiteral(";;"), Qt::SkipEmptyParts)) {
        const QStringList parts = record.split(QLatin1Char(';'));
        // A record without an InstanceName key counts as the asked instance.
        QString name = instance;
        int port = 0;
        // Items are read as key and value pairs; an odd last item has no value and is ignored.
        for (int i = 0; i + 1 < parts.size(); i += 2) {
            if (parts[i].compare(QLatin1String("InstanceName"), Qt::CaseInsensitive) == 0)
                name = parts[i + 1];
            else if (parts[i].compare(QLatin1String("tcp"), Qt::CaseInsensitive) == 0)
                port = parts[i + 1].toInt();
        }
        // A missing or non-numeric tcp value gives 0, so that record is skipped; 0 comes back when
        // no record matches.
        if (port > 0 && name.compare(instance, Qt::CaseInsensitive) == 0)
            return port;
    }
    return 0;
}

} // namespace

int QueryInstancePort(const QString &host, const QString &instance, int browserPort, int timeoutMs)
{
    addrinfo hints{};
    hints.ai_family = AF_UNSPEC;
    hints.ai_socktype = SOCK_DGRAM;
    addrinfo *found = nullptr;
    const QByteArray service = QByteArray::number(browserPort);
    if (getaddrinfo(host.toUtf8().constData(), service.constData(), &hints, &found) != 0 || !found)
        return 0;
    Fd fd(::socket(found->ai_family, found->ai_socktype, found->ai_protocol));
    // Connecting the datagram socket fixes its peer, so recv takes only that peer's answers and an
    // unreachable port shows up as a recv error.
    const bool connected = fd.get() >= 0 && ::connect(fd.get(), found->ai_addr, found->ai_addrlen) == 0;
    freeaddrinfo(found);
    if (!connected)
        return 0;
    // One request: the "single instance" query, the name in the ANSI bytes the service expects.
    QByteArray request(1, '\x04');
    request += text::ToAnsi(instance);
    request += '\0';
    if (::send(fd.get(), request.constData(), size_t(request.size()), 0) < 0)
        return 0;
    // The time-out covers the whole wait: with 1000 ms and 300 ms gone, the next poll waits 700
    // ms.
    QElapsedTimer clock;
    clock.start();
    for (;;) {
        const qint64 left = timeoutMs - clock.elapsed();
        if (left <= 0)
            return 0;
        pollfd p{fd.get(), POLLIN, 0};
        // A poll time-out (0) and a poll error (negative) both give port 0.
        if (::poll(&p, 1, int(left)) <= 0)
            return 0;
        char buffer[4096];
        const ssize_t n = ::recv(fd.get(), buffer, sizeof buffer, 0);
        if (n < 0)
            return 0; // nothing listens there
        // Shorter datagrams, or ones whose first byte is not 0x05, are ignored and the wait goes
        // on; the length is low byte first (0x10, 0x01 gives 272) and is capped at the bytes
        // actually received.
        if (n >= 3 && buffer[0] == '\x05') {
            const int size = (unsigned char)buffer[1] | ((unsigned char)buffer[2] << 8);
            return PortFromAnswer(QByteArray(buffer + 3, int(std::min<ssize_t>(size, n - 3))), instance);
        }
    }
}

ServerAddress ResolveServer(const QString &server, int browserPort, int timeoutMs)
{
    QString text = server.trimmed();
    ServerAddress address;
    // "host\INST,1500" takes port 1500 and skips the lookup; a non-numeric port gives 0, the
    // driver's default.
    const qsizetype comma = text.indexOf(QLatin1Char(','));
    if (comma >= 0) {
        address.port = text.mid(comma + 1).trimmed().toInt();
        text = text.left(comma);
    }
    const qsizetype slash = text.indexOf(QLatin1Char('\\'));
    if (slash < 0) {
        address.host = LocalHost(text);
        return address;
    }
    address.host = LocalHost(text.left(slash));
    const QString instance = text.mid(slash + 1).trimmed();
    // An empty instance name ("host\") or an explicit port returns without asking the browser
    // service.
    if (instance.isEmpty() || address.port != 0)
        return address;
    address.port = QueryInstancePort(address.host, instance, browserPort, timeoutMs);
    // Raises instead of returning port 0, so the driver does not fall back to its own instance
    // lookup.
    if (address.port <= 0)
        throw EDatabaseError(
            QStringLiteral("找不到数据库服务器实例“%1”：服务器 %2 的 SQL Server Browser 服务没有应答！")
                .arg(instance, address.host));
    return address;
}

} // namespace ado
