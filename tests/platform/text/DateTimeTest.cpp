/*
 * Tests conversion between QDateTime and a day count. Its whole part counts days from 30 December
 * 1899 and its fraction is the time of day. Each case must convert both ways. A value not a number
 * or outside the range gives an invalid QDateTime.
 */
#include "platform/text/DateTime.h"

#include <cmath>
#include <gtest/gtest.h>

namespace {

struct DateCase
{
    double value;
    QDateTime dt;
};

TEST(DateTime, DayCountFrom30December1899)
{
    // For negative values the fraction still adds time after midnight. -1.25 lands on 29 December
    // at 06:00, not 1.25 days before, which would be 28 December at 18:00.
    const DateCase cases[] = {
        {0.0, QDateTime(QDate(1899, 12, 30), QTime(0, 0))},
        {1.0, QDateTime(QDate(1899, 12, 31), QTime(0, 0))},
        {2.75, QDateTime(QDate(1900, 1, 1), QTime(18, 0))},
        {-1.25, QDateTime(QDate(1899, 12, 29), QTime(6, 0))}, // fraction counts forward
        {36526.5, QDateTime(QDate(2000, 1, 1), QTime(12, 0))},
        {45292.0 + (13 * 3600 + 5 * 60 + 7.5) / 86400.0, QDateTime(QDate(2024, 1, 1), QTime(13, 5, 7, 500))},
        {-693593.0, QDateTime(QDate(1, 1, 1), QTime(0, 0))},
    };
    for (const auto &c : cases) {
        // The tolerance of 1e-9 days is about 86 microseconds, far below the millisecond the times
        // carry.
        EXPECT_NEAR(text::ToTDateTime(c.dt), c.value, 1e-9) << c.value;
        EXPECT_EQ(text::FromTDateTime(c.value), c.dt) << c.value;
    }
}

TEST(DateTime, RoundsToTheMillisecondAndRejectsOutOfRange)
{
    // Just under midnight rounds up to the next day, not to 24:00.
    EXPECT_EQ(text::FromTDateTime(1.0 - 1e-10), QDateTime(QDate(1899, 12, 31), QTime(0, 0)));
    EXPECT_FALSE(text::FromTDateTime(std::nan("")).isValid());
    EXPECT_FALSE(text::FromTDateTime(2958466.0).isValid());
    // One day before the lowest case above, 1 January of year 1, is refused.
    EXPECT_FALSE(text::FromTDateTime(-693594.0).isValid());
    // An invalid QDateTime converts to 0.0, the count for 30 December 1899.
    EXPECT_EQ(text::ToTDateTime(QDateTime()), 0.0);
}

} // namespace
