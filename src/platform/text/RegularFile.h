// Reading a file that only counts when it is a regular file: a FIFO, a device or a folder at the path
// reads as a missing file, and the open never waits, so such a path cannot hold the program.
#pragma once

#include <QByteArray>
#include <QString>

#include <optional>

class QFile;

namespace text {

// Opens `file` on the path for reading; false when the path is missing, unreadable or not a regular
// file (a link to one counts), with the reason in `reason`.
bool OpenRegularFile(const QString &path, QFile &file, QString *reason = nullptr);

// The file's bytes; nothing when it is missing, not a regular file (a link to one counts) or unreadable.
std::optional<QByteArray> ReadRegularFile(const QString &path);

} // namespace text
