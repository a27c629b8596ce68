#pragma once
// A system service as systemd keeps it, asked and told through `systemctl`
// (found on PATH). Every call runs systemctl with an argument list, never
// waits for a password and never for the service itself: start and stop
// are queued, as a service manager's controls are.
#include <QString>
#include <QStringList>

#include <optional>

namespace shell {

// A name systemctl can be handed: not blank, and without "/", blanks or
// control characters.
bool IsUsableServiceName(const QString &name);

// "name.service", unless the name already ends so.
QString ServiceUnitName(const QString &name);

struct UnitStatus
{
    QString loadState;   // loaded, not-found, masked, ...
    QString activeState; // active, inactive, failed, activating, deactivating, ...
    QString subState;    // running, dead, exited, ...
    QString fragmentPath;
    QString programPath; // the program of the first ExecStart
    QString description;

    bool Exists() const { return !loadState.isEmpty() && loadState != QLatin1String("not-found"); }
};

class SystemdUnit
{
public:
    // An unusable name makes every call fail without running anything.
    explicit SystemdUnit(const QString &serviceName);

    // Nothing when systemctl cannot answer.
    std::optional<UnitStatus> Status() const;
    bool Start() const;
    bool Stop() const;
    // Sets the description in a drop-in of the administrator's unit folder;
    // nothing is written for a unit that does not exist.
    bool WriteDescription(const QString &description) const;
    // Disables and stops the unit, deletes its unit file when it lies in the
    // administrator's unit folder (never one a package installed), and reloads.
    bool Remove() const;

private:
    bool Control(const QString &verb) const;
    QString DescriptionDropIn() const;

    QString unit_; // empty when the name is unusable
};

// Runs systemctl with `args`; its output on success (exit code 0).
std::optional<QByteArray> RunSystemctl(const QStringList &args);

} // namespace shell
