// The reason for a failed file operation in words a member can act on: the usual causes in Chinese, the
// system's own text for anything rarer.
#pragma once

#include <QString>

namespace text {

QString SystemErrorText(int errorNumber);

} // namespace text
