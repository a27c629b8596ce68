#pragma once
// What a one-line edit may hold is what it shows: line breaks and tabs show as blanks, so they
// become blanks (a Windows line break "\r\n" one blank), and NUL and the other control characters,
// which show as nothing, are dropped. Memos keep their line breaks and tabs.
#include <QString>

namespace ui {

// The text as a one-line edit holds it; `cursor`, a position in `text`, moves to the same place
// in the result.
QString OneLineText(const QString &text, int &cursor);

} // namespace ui
