#pragma once
// Facts about the machine and the session: idle time, IPv4 and adapter
// addresses, host, computer and user names, the clock, the program's date and
// time formats, logging off and shutting down, and new GUIDs.
#include "platform/text/DateTime.h"

#include <QString>
#include <QStringList>

#include <cstdint>

class TMSSYSHelper
{
public:
    TMSSYSHelper() = default;
    virtual ~TMSSYSHelper() = default;

    std::uint32_t GetSystemWaitTime() const;
    // This host's IPv4 addresses of interfaces that are up, without "127.0.0.1", each once.
    int GetSystemIPList(QStringList &List) const;
    // Adapter (MAC) addresses as 12 upper-case hex digits, each once, never all zeros.
    int GetSystemMACList(QStringList &List) const;
    QString GetSystemHostName() const;
    QString GetSystemComputerName() const;
    QString GetSystemUserName() const;
    bool GetSystemIsWin64() const { return false; }
    // Needs the right to set the clock; False without it.
    bool SetSystemLocalTime(TDateTime aTime) const;
    // Makes the program's own short date format "yyyy-MM-dd" and time format
    // "HH:mm:ss", the ones the settings file writes and reads date-times with;
    // the machine's and the user's settings stay as they are.
    bool SetSystemLocalTimeFormat() const;
    // 0 logs off, 2 restarts, 8 switches off; any other value does nothing.
    bool SetSystemShutDown(std::uint8_t aType) const;
    // A new GUID as "{XXXXXXXX-XXXX-XXXX-XXXX-XXXXXXXXXXXX}" in upper case.
    QString NewGUID() const;
};
