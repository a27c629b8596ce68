#pragma once
// One system service, named by ServiceName, run by systemd: its state,
// start and stop, installation and removal. Every member but DoInstall first
// checks the name and raises ESupportError "无效的服务名称，请设置属性：SVCName"
// for a blank name or one holding "/", a blank, a control character or one
// of the pattern characters "*", "?", "[" and backslash (systemctl would take
// such a name as a pattern over all loaded units), before anything is run.
// Controls report nothing: callers read the state.
#include <QString>

#include <cstdint>

class TMSSVCHelper
{
public:
    TMSSVCHelper() = default;
    virtual ~TMSSVCHelper() = default;

    const QString &ServiceName() const { return FServiceName; }
    void SetServiceName(const QString &aName) { FServiceName = aName; }

    QString Description() const;
    // Written only for a service that exists.
    void SetDescription(const QString &aValue) const;
    // The service's program path.
    QString ImagePath() const;

    // 1 stopped, 2 start pending, 3 stop pending, 4 running; 0 when the state
    // is unknown or the service does not exist. systemd has no paused state.
    std::uint32_t StatusToWord() const;
    QString StatusToString() const;
    bool IsInstalled() const;
    bool IsRunning() const;
    bool IsStopped() const;

    void DoStart() const;
    void DoStop() const;
    // systemd cannot pause a service: the state stays as it is.
    void DoPause() const;
    void DoContinue() const;
    void DoShutDown() const;
    // Starts the service program aFileName with the switches "/install" and
    // "/silent" and leaves it running: the program registers its service.
    void DoInstall(const QString &aFileName) const;
    // Disables and stops the service and removes the unit file the
    // administrator's unit folder holds for it.
    void DoUnInstall() const;

private:
    void CheckServiceName() const;

    QString FServiceName;
};
