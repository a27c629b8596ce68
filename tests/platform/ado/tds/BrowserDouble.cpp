/*
 * Binds a UDP socket to a free loopback port in the constructor and answers one datagram on its
 * own thread, keeping the request and replying with one instance record that names the given TCP
 * port. The destructor shuts the socket down so that a thread still waiting in recvfrom returns,
 * then joins it.
 */
#include "tds/BrowserDouble.h"
#include "tds/TdsTestServer.h"

#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

namespace tds {

BrowserDouble::BrowserDouble(int tcpPort, const QByteArray &instanceName) : fd_(::socket(AF_INET, SOCK_DGRAM, 0))
{
    port_ = BindLoopback(fd_);
    thread_ = std::thread([this, tcpPort, instanceName] {
        char buffer[512];
        sockaddr_in from{};
        socklen_t fromLen = sizeof from;
        const ssize_t n = ::recvfrom(fd_, buffer, sizeof buffer, 0, reinterpret_cast<sockaddr *>(&from), &fromLen);
        // Zero or less means the socket was shut down or failed before any query came, so nothing
        // is kept or sent.
        if (n <= 0)
            return;
        request_ = QByteArray(buffer, int(n));
        // The record is a list of name;value pairs closed by ";;", with the instance bytes copied
        // as given.
        const QByteArray data = "ServerName;HOST;InstanceName;" + instanceName
                                + ";IsClustered;No;Version;10.50.1600.1;tcp;" + QByteArray::number(tcpPort) + ";;";
        QByteArray reply(1, '\x05');
        // The record's length follows the leading byte in two bytes, low byte first: 100 bytes of
        // record give 0x64 0x00.
        reply.append(char(data.size() & 0xFF)).append(char(data.size() >> 8));
        reply += data;
        ::sendto(fd_, reply.constData(), size_t(reply.size()), 0, reinterpret_cast<sockaddr *>(&from), fromLen);
    });
}

BrowserDouble::~BrowserDouble()
{
    ::shutdown(fd_, SHUT_RDWR);
    ::close(fd_);
    // The join comes after the shutdown, since only the shutdown can wake a thread that never
    // received a query.
    thread_.join();
}

} // namespace tds
