#pragma once
// Starting a program with the user's desktop session: an application entry
// in the user's autostart folder (the freedesktop.org autostart rule that
// the Linux desktops follow), one file per title.
#include <QString>

#include <optional>

namespace shell {

// $XDG_CONFIG_HOME/autostart, or ~/.config/autostart.
QString AutostartFolder();

// The entry file of `title`. Titles that differ only in letter case share
// one entry; characters a file name cannot hold are percent-encoded.
QString AutostartFile(const QString &title);

// The program the entry of `title` starts; nothing when there is no entry,
// or it is switched off (Hidden, or disabled in the desktop's settings).
std::optional<QString> AutostartProgram(const QString &title);

// Writes the entry for an executable file, replacing any entry of the title.
bool WriteAutostart(const QString &title, const QString &program);

// Removes the entry of `title`; True when none is left.
bool RemoveAutostart(const QString &title);

} // namespace shell
