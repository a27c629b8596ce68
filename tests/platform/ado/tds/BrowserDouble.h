#pragma once
// A test double of the server's browser service on a loopback UDP port: it answers the first instance
// query it gets with one instance, named by the bytes given (as the service sends its names, in the
// system's ANSI code page), on one TCP port, and keeps the request for the test to read.

#include <QByteArray>

#include <thread>

namespace tds {

class BrowserDouble
{
public:
    BrowserDouble(int tcpPort, const QByteArray &instanceName);
    ~BrowserDouble();
    BrowserDouble(const BrowserDouble &) = delete;
    BrowserDouble &operator=(const BrowserDouble &) = delete;

    int Port() const { return port_; }
    // The datagram that arrived; read after the query was answered.
    QByteArray Request() const { return request_; }

private:
    int fd_;
    int port_ = 0;
    std::thread thread_;
    QByteArray request_;
};

} // namespace tds
