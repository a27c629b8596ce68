#pragma once
// The machine-wide settings the program reads and writes: the serial ports,
// starting a program with the desktop, and a service's program and
// description. Linux keeps them in the kernel's terminal list, the user's
// autostart folder and systemd. Missing entries and missing rights answer
// empty or False and write nothing; nothing is raised.
#include <QString>
#include <QStringList>

class TMSREGHelper
{
public:
    TMSREGHelper() = default;
    virtual ~TMSREGHelper() = default;

    // Fills List with the serial ports' device paths (/dev/ttyS0, ...); their count.
    int COMList(QStringList &List) const;

    // Whether the existing program aFile starts with the desktop under the
    // title aTitle (the program compared without regard to case).
    bool GetAutoRun(const QString &aFile, const QString &aTitle) const;
    // True registers the program under the title, False removes the title's
    // entry; nothing happens for a program that is not an existing executable.
    void SetAutoRun(const QString &aFile, const QString &aTitle, bool aValue) const;

    // The service's program path; empty for a service that does not exist.
    QString GetServiceFileName(const QString &aServiceName) const;
    QString GetServiceDescription(const QString &aServiceName) const;
    // Writes only for a service that exists.
    void SetServiceDescription(const QString &aServiceName, const QString &aValue) const;
};
