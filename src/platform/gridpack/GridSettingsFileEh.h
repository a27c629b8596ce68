#pragma once
// The grids' small settings files in the temp folder (layout, colours, last sort, find history):
// only a regular file counts. A FIFO, a device or a folder at such a path reads as a missing file
// and takes no write, so a grid never waits on it. Writes go to a file beside the target that is
// then renamed over it, so a failed write never leaves half a file.
#include <QByteArray>
#include <QString>

#include <optional>

namespace gridpack {

// True when the path names a regular file (a link to one included).
bool SettingsFileExists(const QString &fileName);
// The file's bytes; nothing when it is missing, not a regular file or unreadable.
std::optional<QByteArray> ReadSettingsFile(const QString &fileName);
// False when the path holds something other than a regular file or the write fails.
bool WriteSettingsFile(const QString &fileName, const QByteArray &bytes);

} // namespace gridpack
