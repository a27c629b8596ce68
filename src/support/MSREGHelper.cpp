/*
 * Backs the machine-wide settings with the shell layer's Linux facilities: serial ports from
 * SerialPortDevices, autostart entries kept by title, and systemd units for a service's program
 * and description. Each method builds what it needs on every call and keeps no state.
 */
#include "support/MSREGHelper.h"

#include "platform/shell/AutostartEntry.h"
#include "platform/shell/SerialPorts.h"
#include "platform/shell/SystemdUnit.h"

#include <QFileInfo>

int TMSREGHelper::COMList(QStringList &List) const
{
    List = shell::SerialPortDevices();
    return int(List.size());
}

bool TMSREGHelper::GetAutoRun(const QString &aFile, const QString &aTitle) const
{
    // A program that does not exist answers false before the autostart entry is looked up, even if
    // an entry exists under that title.
    if (!QFileInfo(aFile).isFile())
        return false;
    const std::optional<QString> program = shell::AutostartProgram(aTitle);
    // The comparison is against the absolute path, so a relative aFile such as ./app matches an
    // entry that holds its full path.
    return program && program->compare(QFileInfo(aFile).absoluteFilePath(), Qt::CaseInsensitive) == 0;
}

void TMSREGHelper::SetAutoRun(const QString &aFile, const QString &aTitle, bool aValue) const
{
    if (!QFileInfo(aFile).isFile())
        return;
    if (aValue)
        shell::WriteAutostart(aTitle, aFile);
    else
        shell::RemoveAutostart(aTitle);
}

QString TMSREGHelper::GetServiceFileName(const QString &aServiceName) const
{
    const std::optional<shell::UnitStatus> status = shell::SystemdUnit(aServiceName).Status();
    // A failed status query and a unit that does not exist both give an empty string.
    return (status && status->Exists()) ? status->programPath : QString();
}

QString TMSREGHelper::GetServiceDescription(const QString &aServiceName) const
{
    const std::optional<shell::UnitStatus> status = shell::SystemdUnit(aServiceName).Status();
    return (status && status->Exists()) ? status->description : QString();
}

void TMSREGHelper::SetServiceDescription(const QString &aServiceName, const QString &aValue) const
{
    shell::SystemdUnit(aServiceName).WriteDescription(aValue);
}
