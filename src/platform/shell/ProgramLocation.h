#pragma once
// Where the running executable lies: the program keeps its folders beside it. Tests point
// this at a temporary folder instead; every library that builds program folders asks here.
#include <QString>

namespace shell {

// The executable's full path.
QString ExecutablePath();
// The executable's folder, with a trailing '/'.
QString ExecutableFolder();
// Makes the functions above answer with `path` (an executable path, which need not exist);
// an empty path goes back to the real executable.
void SetExecutablePath(const QString &path);

} // namespace shell
