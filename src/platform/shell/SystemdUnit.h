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
// control characters, nor the pattern characters "*", "?", "[" and backslash,
// which systemctl would expand against every loaded unit.
bool IsUsableServiceName(const QString &name);

// "name.service", unless the name already ends so.
QString ServiceUnitName(const QString &name);

struct UnitStatus
{
    QString id;          // the unit's own name (another one when asked by an alias)
    QString loadState;   // loaded, not-found, masked, ...
    QString activeState; // active, inactive, failed, activating, deactivating, ...
    QString subState;    // running, dead, exited, ...
    QString fragmentPath;
    QString programPath; // the program of the first ExecStart
    QString description;

    bool Exists() const { return !loadState.isEmpty() && loadState != QLatin1String("not-found"); }
};

// The properties of `systemctl show` for one unit; nothing when the answer
// covers more than one unit.
std::optional<UnitStatus> ParseUnitShow(const QByteArray &answer);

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
    // administrator's unit folder (never one a package installed) and bears
    // exactly this unit's name, and reloads. The file stays when disabling failed.
    bool Remove() const;

private:
    bool Control(const QString &verb) const;
    QString DescriptionDropIn() const;

    QString unit_; // empty when the name is unusable
};

// Runs systemctl with `args`; its output on success (exit code 0).
std::optional<QByteArray> RunSystemctl(const QStringList &args);

} // namespace shell
