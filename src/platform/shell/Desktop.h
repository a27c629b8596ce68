#pragma once
// The desktop as the program sees it: opening a document with its default
// program, showing a file in the file manager, running a program and waiting
// for it, the desktop folder, the folder picker, sounds, idle time and the
// session's power actions. Everything that would start another program or
// show a system dialog goes through here, so a test can put its own Desktop in
// place and answer every call without launching anything.
#include <QString>
#include <QtGlobal>

#include <optional>

namespace shell {

enum class PowerAction { LogOff, Restart, PowerOff };

class Desktop
{
public:
    virtual ~Desktop() = default;

    // Opens `target` with its default program, or starts it with `params` when it
    // is a program; `workDir` becomes the started program's working folder.
    virtual bool Open(const QString &target, const QString &params, const QString &workDir) = 0;
    // Shows the file's folder in the file manager with the file selected.
    virtual bool Reveal(const QString &file) = 0;
    // Runs a program and waits until it ends, keeping the program's own event
    // loop going. A document is only opened (there is no process to wait for).
    virtual bool RunAndWait(const QString &target, const QString &params, const QString &workDir, bool show) = 0;
    // Starts playing a wave file and returns at once.
    virtual bool PlaySound(const QString &file) = 0;
    virtual bool Power(PowerAction action) = 0;
    // Milliseconds since the user's last keyboard or mouse input; 0 when unknown.
    virtual quint32 IdleMilliseconds() = 0;
    // The user's desktop folder, without a trailing '/'.
    virtual QString DesktopFolder() = 0;
    // The folder picker: the chosen folder, or nothing when cancelled.
    virtual std::optional<QString> PickFolder(const QString &start, const QString &title, const QString &root) = 0;
};

// The desktop currently in use: the real one unless a test has put another in place.
Desktop &Current();

// Puts `replacement` in place for its lifetime (tests).
class ScopedDesktop
{
public:
    explicit ScopedDesktop(Desktop &replacement);
    ~ScopedDesktop();
    ScopedDesktop(const ScopedDesktop &) = delete;
    ScopedDesktop &operator=(const ScopedDesktop &) = delete;

private:
    Desktop *previous_;
};

} // namespace shell
