#include "platform/text/DateTime.h"

#include <cmath>

namespace text {
namespace {

constexpr qint64 kMsPerDay = 86'400'000;

QDate Epoch()
{
    return QDate(1899, 12, 30);
}

} // namespace

TDateTime ToTDateTime(const QDateTime &dt)
{
    if (!dt.isValid())
        return 0;
    const qint64 days = Epoch().daysTo(dt.date());
    const double frac = double(dt.time().msecsSinceStartOfDay()) / double(kMsPerDay);
    return days >= 0 ? double(days) + frac : double(days) - frac;
}

QDateTime FromTDateTime(TDateTime value)
{
    if (!std::isfinite(value) || value < -693593.0 || value >= 2958466.0)
        return {};
    // Work in whole milliseconds of the signed day count, then split the sign
    // off: the fraction is always the time of day, whichever side of the epoch.
    const double absMs = std::round(std::fabs(value) * double(kMsPerDay));
    qint64 days = qint64(absMs) / kMsPerDay;
    const qint64 ms = qint64(absMs) % kMsPerDay;
    if (value < 0)
        days = -days;
    return QDateTime(Epoch().addDays(days), QTime::fromMSecsSinceStartOfDay(int(ms)));
}

} // namespace text
