#pragma once
// A desktop shortcut as a desktop entry file (the freedesktop.org format the
// Linux desktops read from the desktop folder).
#include <QString>

namespace shell {

// The entry's text: a program becomes an application entry started in its own
// folder, anything else a link entry that opens the file.
QString DesktopEntryText(const QString &target, const QString &name);

// Writes the entry to `linkFile` (replacing it as a whole) and marks it
// executable, which desktops ask of a launcher they trust.
bool WriteDesktopLink(const QString &linkFile, const QString &target, const QString &name);

} // namespace shell
