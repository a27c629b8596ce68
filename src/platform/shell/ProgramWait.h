#pragma once
// Starting a program and waiting for it without freezing the program's own
// windows: the wait runs a nested event loop that polls the child every
// 100 ms. The window the user was working in is disabled meanwhile, so it
// cannot be closed (or its form freed) while the call is still inside it.
#include <QString>
#include <QStringList>

namespace shell {

// Starts `program` with `args` in `workDir` (the current folder when empty).
// False when it cannot be started; otherwise waits until it ends, or until the
// application is being quit (the program is then left running), and returns True.
bool RunProgramAndWait(const QString &program, const QStringList &args, const QString &workDir);

} // namespace shell
