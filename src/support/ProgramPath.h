#pragma once
// Where the running executable lies. The program keeps its folders and its
// package beside it; tests point this at a temporary folder instead.
#include <QString>

namespace support {

// The executable's full path.
QString ExecutablePath();
// The executable's folder, with a trailing '/'.
QString ExecutableFolder();
// Makes the functions above answer with `path` (an executable path, which
// need not exist); an empty path goes back to the real executable.
void SetExecutablePath(const QString &path);

} // namespace support
