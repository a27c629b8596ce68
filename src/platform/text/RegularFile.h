// Reading a small file that only counts when it is a regular file: a FIFO, a device or a folder at the path
// reads as a missing file, and the open never waits, so such a path cannot hold the program.
#pragma once

#include <QByteArray>
#include <QString>

#include <optional>

namespace text {

// The file's bytes; nothing when it is missing, not a regular file (a link to one counts) or unreadable.
std::optional<QByteArray> ReadRegularFile(const QString &path);

} // namespace text
