#pragma once
// The system folders that stand in for the registry and the service manager:
// the kernel's list of terminals and the administrator's systemd unit folder.
// A test puts its own trees in place; the user's autostart folder follows
// HOME and XDG_CONFIG_HOME as the desktops do.
#include <QString>

namespace shell {

struct SystemTrees
{
    QString ttyClass = QStringLiteral("/sys/class/tty");
    QString unitFolder = QStringLiteral("/etc/systemd/system");
};

// The trees in use: the real ones unless a test has put others in place.
const SystemTrees &CurrentTrees();

// Puts `replacement` in place for its lifetime (tests).
class ScopedSystemTrees
{
public:
    explicit ScopedSystemTrees(const SystemTrees &replacement);
    ~ScopedSystemTrees();
    ScopedSystemTrees(const ScopedSystemTrees &) = delete;
    ScopedSystemTrees &operator=(const ScopedSystemTrees &) = delete;

private:
    SystemTrees previous_;
};

} // namespace shell
