/*
 * Reads and writes one column of the owning dataset's current record by index, and converts that
 * value into the types and texts the forms use. Every getter maps Null to a fixed result: 0,
 * false, an invalid date, a default Decimal or empty text. Other values go through NormalizeValue
 * for the requested type. Display text applies DisplayFormat by type, and otherwise falls back to
 * the same conversion AsString uses.
 */
#include "platform/data/TField.h"

#include "platform/data/DataErrors.h"
#include "platform/data/DisplayFormat.h"
#include "platform/data/FieldValue.h"
#include "platform/data/TDataSet.h"

#include <cmath>
#include <limits>

TField::TField(TDataSet *dataSet, int index, const QString &fieldName, TFieldType type, int size)
    : dataSet_(dataSet), index_(index), name_(fieldName), type_(type), size_(size)
{
}

QVariant TField::Value() const
{
    return dataSet_->FieldValue(index_);
}

bool TField::IsNull() const
{
    return data::IsNullValue(Value());
}

void TField::SetValue(const QVariant &value)
{
    dataSet_->SetFieldValue(this, value);
}

QString TField::AsString() const
{
    return data::ValueToText(type_, Value());
}

qint64 TField::AsLargeInt() const
{
    const QVariant v = Value();
    if (data::IsNullValue(v))
        return 0;
    // An exact decimal is rounded to whole units before conversion, rather than passed through a
    // double.
    if (auto d = data::DecimalFromVariant(v))
        return d->Rounded(0).Thousandths() / data::Decimal::Unit;
    if (type_ == ftFloat) {
        const double x = v.toDouble();
        // llround rounds halves away from zero: 2.5 gives 3 and -2.5 gives -3. NaN and infinities
        // give 0.
        return std::isfinite(x) ? qint64(std::llround(x)) : 0;
    }
    return data::NormalizeValue(ftLargeint, v, DisplayName()).toLongLong();
}

int TField::AsInteger() const
{
    const qint64 v = AsLargeInt();
    // The 64-bit value is range-checked first. For example, 3000000000 exceeds 2147483647 and
    // throws instead of wrapping.
    if (v > std::numeric_limits<int>::max() || v < std::numeric_limits<int>::min())
        throw EDatabaseError(QStringLiteral("[%1]的值%2超出整数范围").arg(DisplayName()).arg(v));
    return int(v);
}

double TField::AsFloat() const
{
    const QVariant v = Value();
    if (data::IsNullValue(v))
        return 0;
    return data::NormalizeValue(ftFloat, v, DisplayName()).toDouble();
}

bool TField::AsBoolean() const
{
    const QVariant v = Value();
    if (data::IsNullValue(v))
        return false;
    return data::NormalizeValue(ftBoolean, v, DisplayName()).toBool();
}

QDateTime TField::AsDateTime() const
{
    const QVariant v = Value();
    if (data::IsNullValue(v))
        return {};
    return data::NormalizeValue(ftDateTime, v, DisplayName()).toDateTime();
}

data::Decimal TField::AsDecimal() const
{
    const QVariant v = Value();
    if (data::IsNullValue(v))
        return {};
    const QVariant normalized = data::NormalizeValue(ftBCD, v, DisplayName());
    if (auto d = data::DecimalFromVariant(normalized))
        return *d;
    // Reached when normalising does not yield a decimal; the error names the field and the
    // normalised text.
    data::ThrowOutOfRange(QStringLiteral("[%1] %2").arg(DisplayName(), data::ValueToText(ftBCD, normalized)));
}

QString TField::DisplayTextOf(const QVariant &value) const
{
    if (data::IsNullValue(value))
        return {};
    // Text stored in a BCD field skips NormalizeValue and every format.
    if (type_ == ftBCD && value.metaType().id() == QMetaType::QString)
        return value.toString(); // a stored text that is no number shows as it stands
    const QVariant v = data::NormalizeValue(type_, value, DisplayName());
    if (displayFormat_.isEmpty())
        return data::ValueToText(type_, v);
    switch (type_) {
    case ftBCD:
        if (auto d = data::DecimalFromVariant(v))
            return data::FormatNumber(displayFormat_, *d);
        // A BCD value that is not a Decimal after normalising is formatted as a double.
        return data::FormatNumber(displayFormat_, v.toDouble());
    case ftInteger:
    // Integers are formatted through Decimal, because a double cannot hold every 64-bit integer
    // exactly (above 2^53).
    case ftLargeint: return data::FormatNumber(displayFormat_, data::Decimal::FromInt(v.toLongLong()));
    case ftFloat: return data::FormatNumber(displayFormat_, v.toDouble());
    case ftDateTime: return data::FormatDateTime(displayFormat_, v.toDateTime());
    default: return data::ValueToText(type_, v);
    }
}
