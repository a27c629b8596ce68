#pragma once
// The program's own date and time display formats (Qt format syntax). They
// belong to this program alone: changing them never touches the machine's or
// the user's locale settings. Used on the GUI thread only.
#include <QString>

namespace text {

// Defaults as a Chinese-locale Windows showed dates: "yyyy/M/d" and "H:mm:ss".
QString ShortDateFormat();
QString LongTimeFormat();
void SetShortDateFormat(const QString &format);
void SetLongTimeFormat(const QString &format);

} // namespace text
