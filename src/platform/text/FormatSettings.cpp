/*
 * Keeps the short-date and long-time formats in statics created on first use; getters return
 * copies and setters assign into the same static.
 */
#include "platform/text/FormatSettings.h"

namespace text {
namespace {

// Returning a reference lets the setter overwrite the very string the getter reads.
QString &ShortDate()
{
    static QString format = QStringLiteral("yyyy/M/d");
    return format;
}

QString &LongTime()
{
    static QString format = QStringLiteral("H:mm:ss");
    return format;
}

} // namespace

QString ShortDateFormat()
{
    return ShortDate();
}

QString LongTimeFormat()
{
    return LongTime();
}

void SetShortDateFormat(const QString &format)
{
    ShortDate() = format;
}

void SetLongTimeFormat(const QString &format)
{
    LongTime() = format;
}

} // namespace text
