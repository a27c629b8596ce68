// Whether an export may be saved under a name at all. Only a regular file is written: a pipe (FIFO),
// a device or a socket under that name, a name through a file that is not a folder, or a place in the
// kernel's process or system file system (/proc, /sys) is refused with its cause, before the member is
// asked about replacing anything. The checks only look the names up, never open them, so a pipe
// without a reader cannot hold the program.
#pragma once

#include <QString>

namespace excel {

// The Chinese message, "无法保存文件“…”：<cause>。", for a name an export must not be saved under;
// empty when it may be (a regular file, a folder, which the callers refuse themselves, or a new name).
QString UnusableSaveTargetMessage(const QString &fileName);

} // namespace excel
