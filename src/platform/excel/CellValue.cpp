/*
 * Converts between variants and cell values, storing dates and times as the spreadsheet's day
 * numbers: whole days since day zero plus the elapsed fraction of the day. The text a cell shows
 * comes from its stored value alone.
 */
#include "platform/excel/CellValue.h"

#include <QDate>
#include <QDateTime>
#include <QTime>

namespace excel {

namespace {

// Day number 0, so 1900-01-01 is day 2.
const QDate kDayZero(1899, 12, 30);

double DayNumber(const QDate &date)
{
    return static_cast<double>(kDayZero.daysTo(date));
}

double DayFraction(const QTime &time)
{
    // Noon gives 43200000 / 86400000 = 0.5.
    return time.msecsSinceStartOfDay() / 86400000.0;
}

} // namespace

CellValue CellValueFromVariant(const QVariant &value, bool *isDate, bool *isTime)
{
    // Both flags are cleared first, so the caller can test them after any return.
    if (isDate)
        *isDate = false;
    if (isTime)
        *isTime = false;
    // Invalid and null variants, a null string among them, give an empty cell.
    if (!value.isValid() || value.isNull())
        return std::monostate{};
    switch (value.typeId()) {
    case QMetaType::Bool: return value.toBool();
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::Long:
    case QMetaType::ULong:
    case QMetaType::Double:
    case QMetaType::Float:
    case QMetaType::SChar:
    case QMetaType::UChar: return value.toDouble();
    case QMetaType::QDate:
        if (isDate)
            *isDate = true;
        return DayNumber(value.toDate());
    case QMetaType::QDateTime: {
        const QDateTime dt = value.toDateTime();
        if (isDate)
            *isDate = true;
        if (isTime)
            *isTime = true;
        // Noon on 1900-01-01 gives 2 + 0.5 = 2.5, with both flags set.
        return DayNumber(dt.date()) + DayFraction(dt.time());
    }
    case QMetaType::QTime:
        if (isTime)
            *isTime = true;
        return DayFraction(value.toTime());
    // Strings and every other type go through toString and stay text.
    default: return value.toString();
    }
}

QVariant CellValueToVariant(const CellValue &value)
{
    if (const auto *d = std::get_if<double>(&value))
        return *d;
    if (const auto *s = std::get_if<QString>(&value))
        return *s;
    if (const auto *b = std::get_if<bool>(&value))
        return *b;
    // An empty cell gives an invalid variant.
    return {};
}

QString CellValueText(const CellValue &value)
{
    // Up to 15 significant digits with trailing zeros dropped: 0.1 + 0.2 shows "0.3", and 1234.5
    // shows "1234.5".
    if (const auto *d = std::get_if<double>(&value))
        return QString::number(*d, 'g', 15);
    if (const auto *s = std::get_if<QString>(&value))
        return *s;
    if (const auto *b = std::get_if<bool>(&value))
        return *b ? QStringLiteral("TRUE") : QStringLiteral("FALSE");
    return {};
}

} // namespace excel
