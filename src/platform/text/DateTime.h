#pragma once
// Dates as stored and computed by the system: a day count from 30 December 1899
// with the time of day as the fraction. Before that day the count is negative
// while the fraction still counts forward through the day (-1.25 is
// 29 December 1899, 06:00).
#include <QDateTime>

using TDateTime = double;

namespace text {

// Local wall-clock date and time to a day count, to the millisecond.
// An invalid QDateTime gives 0.
TDateTime ToTDateTime(const QDateTime &dt);

// A day count to a local date and time, rounded to the millisecond.
// A value outside the years 1..9999 (or not a number) gives an invalid QDateTime.
QDateTime FromTDateTime(TDateTime value);

} // namespace text
