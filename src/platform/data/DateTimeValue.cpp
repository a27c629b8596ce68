/*
 * Converts wall-clock date-times to and from a millisecond count on the Julian day scale, the two
 * functions being inverses, and reads and writes the fixed text forms the header lists.
 */
#include "platform/data/DateTimeValue.h"

namespace data {

namespace {
constexpr std::int64_t MsPerDay = 86'400'000;
}

std::int64_t DateTimeToMs(const QDateTime &value)
{
    return value.date().toJulianDay() * MsPerDay + value.time().msecsSinceStartOfDay();
}

QDateTime MsToDateTime(std::int64_t ms)
{
    // Floor division: C++ truncates toward zero, so a negative count is moved to the day before
    // with a positive remainder, e.g. -1 gives day -1 and 86,399,999 ms.
    std::int64_t day = ms / MsPerDay;
    std::int64_t rest = ms % MsPerDay;
    if (rest < 0) {
        rest += MsPerDay;
        --day;
    }
    return QDateTime(QDate::fromJulianDay(day), QTime::fromMSecsSinceStartOfDay(int(rest)));
}

std::optional<QDateTime> ParseDateTime(QStringView text)
{
    QString t = text.trimmed().toString();
    t.replace(u'T', u' ');
    // Tried longest first; the first format that yields a valid value wins.
    static const char *const formats[] = {"yyyy-MM-dd HH:mm:ss.zzz", "yyyy-MM-dd HH:mm:ss", "yyyy-MM-dd HH:mm",
                                          "yyyy-MM-dd"};
    for (const char *format : formats) {
        QDateTime value = QDateTime::fromString(t, QLatin1String(format));
        if (value.isValid())
            return value;
    }
    return std::nullopt;
}

QString DateTimeToSqlText(const QDateTime &value)
{
    return value.toString(value.time().msec() ? QStringLiteral("yyyy-MM-dd HH:mm:ss.zzz")
                                              : QStringLiteral("yyyy-MM-dd HH:mm:ss"));
}

} // namespace data
