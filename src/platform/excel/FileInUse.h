// Whether a saved workbook can be replaced by a new one: not while a spreadsheet program
// has it open (its lock file beside it), nor when it is read-only, a folder, or its folder
// takes no new names.
#pragma once

#include <QString>

namespace excel {

// False for a file that does not exist.
bool WorkbookFileInUse(const QString &fileName);

// What the member is told when such a file is not replaced: "文件正在使用中，操作被取消！".
QString FileInUseMessage();

} // namespace excel
