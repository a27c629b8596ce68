#pragma once
// Where a server text points: "(Local)" and "." mean this machine (127.0.0.1); "host,port" names a port;
// "host\INSTANCE" is looked up with one datagram to the server's browser service, so that a missing
// instance fails within about a second instead of the driver's own long lookup.

#include <QString>

namespace ado {

struct ServerAddress
{
    QString host;
    int port = 0; // 0: the driver's default
};

inline constexpr int BrowserPort = 1434;
inline constexpr int BrowserTimeoutMs = 1000;

// Raises EDatabaseError when the instance is not found in time.
ServerAddress ResolveServer(const QString &server, int browserPort = BrowserPort, int timeoutMs = BrowserTimeoutMs);
// The TCP port the browser service on `host` gives for `instance` (its name travels both ways in the
// system's ANSI code page); 0 when it does not answer in time or names no TCP port for that instance.
int QueryInstancePort(const QString &host, const QString &instance, int browserPort, int timeoutMs);

} // namespace ado
