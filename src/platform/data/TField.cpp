#include "platform/data/TField.h"

#include "platform/data/DataErrors.h"
#include "platform/data/DisplayFormat.h"
#include "platform/data/FieldValue.h"
#include "platform/data/TDataSet.h"

#include <cmath>
#include <limits>

TField::TField(TDataSet *dataSet, int index, const QString &fieldName, TFieldType type, int size)
    : m_dataSet(dataSet), m_index(index), m_name(fieldName), m_type(type), m_size(size)
{
}

QVariant TField::Value() const
{
    return m_dataSet->FieldValue(m_index);
}

bool TField::IsNull() const
{
    return data::IsNullValue(Value());
}

void TField::SetValue(const QVariant &value)
{
    m_dataSet->SetFieldValue(this, value);
}

QString TField::AsString() const
{
    return data::ValueToText(m_type, Value());
}

qint64 TField::AsLargeInt() const
{
    const QVariant v = Value();
    if (data::IsNullValue(v))
        return 0;
    if (auto d = data::DecimalFromVariant(v))
        return d->Rounded(0).Thousandths() / data::Decimal::Unit;
    if (m_type == ftFloat) {
        const double x = v.toDouble();
        return std::isfinite(x) ? qint64(std::llround(x)) : 0;
    }
    return data::NormalizeValue(ftLargeint, v, DisplayName()).toLongLong();
}

int TField::AsInteger() const
{
    const qint64 v = AsLargeInt();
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
    return *data::DecimalFromVariant(data::NormalizeValue(ftBCD, v, DisplayName()));
}

QString TField::DisplayTextOf(const QVariant &value) const
{
    if (data::IsNullValue(value))
        return {};
    const QVariant v = data::NormalizeValue(m_type, value, DisplayName());
    if (m_displayFormat.isEmpty())
        return data::ValueToText(m_type, v);
    switch (m_type) {
    case ftBCD: return data::FormatNumber(m_displayFormat, *data::DecimalFromVariant(v));
    case ftInteger:
    case ftLargeint: return data::FormatNumber(m_displayFormat, data::Decimal::FromInt(v.toLongLong()));
    case ftFloat: return data::FormatNumber(m_displayFormat, v.toDouble());
    case ftDateTime: return data::FormatDateTime(m_displayFormat, v.toDateTime());
    default: return data::ValueToText(m_type, v);
    }
}
