/*
 * Formats one value by a display mask: Null gives the empty text, and an empty mask gives the
 * value's plain text. Values that convert to a decimal take the exact number path first. Then
 * dates, integers and floating-point numbers are handled by their variant type, and anything else
 * by its plain text.
 */
#include "platform/gridpack/DisplayFormatEh.h"

#include "platform/data/Decimal.h"
#include "platform/data/DisplayFormat.h"
#include "platform/data/FieldValue.h"

#include <QDateTime>

namespace gridpack {

QString FormatValue(const QString &mask, const QVariant &value)
{
    if (data::IsNullValue(value))
        return {};
    if (const auto dec = data::DecimalFromVariant(value))
        return mask.isEmpty() ? dec->ToString() : data::FormatNumber(mask, *dec);
    switch (value.typeId()) {
    case QMetaType::QDateTime:
        return mask.isEmpty() ? value.toString() : data::FormatDateTime(mask, value.toDateTime());
    case QMetaType::QDate:
        // A date is formatted as the start of its day, so the mask can use the date-time
        // formatter.
        return mask.isEmpty() ? value.toString() : data::FormatDateTime(mask, value.toDate().startOfDay());
    case QMetaType::Int:
    case QMetaType::LongLong:
    case QMetaType::UInt:
    case QMetaType::ULongLong:
        return mask.isEmpty() ? value.toString() : data::FormatNumber(mask, data::Decimal::FromInt(value.toLongLong()));
    case QMetaType::Double:
    case QMetaType::Float:
        // With no mask, a double is written with at most 15 significant digits.
        return mask.isEmpty() ? QString::number(value.toDouble(), 'g', 15) : data::FormatNumber(mask, value.toDouble());
    default: return value.toString();
    }
}

} // namespace gridpack
