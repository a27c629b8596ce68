/*
 * Brings values from the client or the engine into the form each field type stores, renders stored
 * values as text and compares them. NormalizeValue dispatches on the field type to the To*
 * converters, which raise EDatabaseError naming the field when a value does not fit.
 * NormalizeStoredValue is a milder path for decimal fields that keeps unparseable text and inexact
 * doubles. Decimals travel as DecimalVariant values, and ValueToText and SameValue look for them
 * before falling back on QVariant's own behaviour.
 */
#include "platform/data/FieldValue.h"

#include "platform/data/DataErrors.h"
#include "platform/data/DateTimeValue.h"
#include "platform/data/Decimal.h"
#include "platform/data/DisplayFormat.h"

#include <QDateTime>
#include <QLocale>

#include <cmath>
#include <limits>

namespace data {

namespace {

[[noreturn]] void ThrowNotA(const QVariant &value, const char *what, const QString &fieldName)
{
    QString text = value.toString();
    // The message quotes the value's own text and, when a field name is given, is prefixed with it
    // in brackets.
    QString message = QStringLiteral("“%1”不是有效的%2。").arg(text, QString::fromUtf8(what));
    if (!fieldName.isEmpty())
        message = QStringLiteral("[%1]%2").arg(fieldName, message);
    throw EDatabaseError(message);
}

// The value read, or the error that the value is not one of `what`.
template <typename T>
T ReadOrThrow(std::optional<T> read, const QVariant &value, const char *what, const QString &fieldName)
{
    if (!read)
        ThrowNotA(value, what, fieldName);
    return *read;
}

template <typename T>
std::optional<T> IfOk(T read, bool ok)
{
    return ok ? std::optional<T>(read) : std::nullopt;
}

bool IsText(const QVariant &v)
{
    // Only QString counts as text; a byte array goes through the other branches.
    return v.metaType().id() == QMetaType::QString;
}

// Number in text, with '.' or the locale's separator.
std::optional<Decimal> TextDecimal(const QString &text)
{
    // Parse always takes '.' as well, so "1.5" reads in any locale, and "1,5" too where ',' is the
    // separator.
    return Decimal::Parse(text, QLocale().decimalPoint().at(0));
}

std::optional<double> TextDouble(const QString &text)
{
    bool ok = false;
    double d = text.trimmed().toDouble(&ok);
    if (!ok)
        d = QLocale().toDouble(text.trimmed(), &ok);
    return IfOk(d, ok);
}

QVariant ToInteger(const QVariant &value, const QString &fieldName)
{
    if (auto d = DecimalFromVariant(value)) {
        // A decimal with a fraction is refused rather than cut: 3.000 gives 3, 2.500 raises the
        // error.
        if (d->Thousandths() % Decimal::Unit != 0)
            ThrowNotA(value, "整数", fieldName);
        return qlonglong(d->Thousandths() / Decimal::Unit);
    }
    switch (value.metaType().id()) {
    case QMetaType::Bool: return qlonglong(value.toBool() ? 1 : 0);
    case QMetaType::Double:
    case QMetaType::Float: {
        double d = value.toDouble();
        // Only finite whole doubles within ±9.2e18, just under 2^63, are taken, so the cast to 64
        // bits stays in range.
        if (!std::isfinite(d) || d != std::trunc(d) || std::fabs(d) > 9.2e18)
            ThrowNotA(value, "整数", fieldName);
        return qlonglong(d);
    }
    default: {
        bool ok = false;
        // Text is trimmed and must be a plain integer, so "3.0" as text is refused although the
        // double 3.0 is accepted.
        const qlonglong i = IsText(value) ? value.toString().trimmed().toLongLong(&ok) : value.toLongLong(&ok);
        return ReadOrThrow(IfOk(i, ok), value, "整数", fieldName);
    }
    }
}

QVariant ToDecimal(const QVariant &value, const QString &fieldName)
{
    if (DecimalFromVariant(value))
        return value;
    switch (value.metaType().id()) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::Long:
    // Integers beyond 15 digits make FromInt throw the range error.
    case QMetaType::Short: return DecimalVariant(Decimal::FromInt(value.toLongLong()));
    case QMetaType::Bool: return DecimalVariant(Decimal::FromInt(value.toBool() ? 1 : 0));
    case QMetaType::Double:
    case QMetaType::Float: {
        const double real = value.toDouble();
        try {
            return DecimalVariant(Decimal::FromDouble(real));
        } catch (const EDatabaseError &) {
            // A figure the package holds beyond the range stays as read: shown, correctable, never
            // written back (the record update refuses it).
            if (!std::isfinite(real))
                throw;
            return real;
        }
    }
    // Every other type, text included, goes through its text and the exact decimal parse.
    default: return DecimalVariant(ReadOrThrow(TextDecimal(value.toString()), value, "数值", fieldName));
    }
}

QVariant ToFloat(const QVariant &value, const QString &fieldName)
{
    if (auto d = DecimalFromVariant(value))
        return d->ToDouble();
    if (IsText(value))
        return ReadOrThrow(TextDouble(value.toString()), value, "数值", fieldName);
    bool ok = false;
    const double d = value.toDouble(&ok);
    return ReadOrThrow(IfOk(d, ok), value, "数值", fieldName);
}

QVariant ToBoolean(const QVariant &value, const QString &fieldName)
{
    if (auto d = DecimalFromVariant(value))
        return d->Thousandths() != 0;
    if (IsText(value)) {
        const QString t = value.toString().trimmed();
        // Words are matched case-insensitively after trimming; other text counts as a number, true
        // when nonzero, and anything else raises the error.
        if (t.compare(u"true", Qt::CaseInsensitive) == 0 || t.compare(u"yes", Qt::CaseInsensitive) == 0
            || t.compare(u"t", Qt::CaseInsensitive) == 0 || t.compare(u"y", Qt::CaseInsensitive) == 0)
            return true;
        if (t.compare(u"false", Qt::CaseInsensitive) == 0 || t.compare(u"no", Qt::CaseInsensitive) == 0
            || t.compare(u"f", Qt::CaseInsensitive) == 0 || t.compare(u"n", Qt::CaseInsensitive) == 0)
            return false;
        if (auto d = TextDouble(t))
            return *d != 0;
        ThrowNotA(value, "布尔值", fieldName);
    }
    if (value.metaType().id() == QMetaType::Double)
        return value.toDouble() != 0;
    return value.toBool();
}

QVariant ToDateTime(const QVariant &value, const QString &fieldName)
{
    switch (value.metaType().id()) {
    case QMetaType::QDateTime: return value;
    // A date alone becomes midnight of that day.
    case QMetaType::QDate: return QDateTime(value.toDate(), QTime(0, 0));
    // Text must match one of ParseDateTime's formats; any other type is refused.
    case QMetaType::QString: return ReadOrThrow(ParseDateTime(value.toString()), value, "日期时间", fieldName);
    default: ThrowNotA(value, "日期时间", fieldName);
    }
}

} // namespace

bool IsNullValue(const QVariant &value)
{
    return !value.isValid() || value.metaType().id() == QMetaType::Nullptr;
}

QVariant NormalizeValue(TFieldType type, const QVariant &value, const QString &fieldName)
{
    if (IsNullValue(value))
        return {};
    // Blank text in a non-text field means null; text and unknown fields keep blanks as given.
    if (type != ftWideString && type != ftWideMemo && type != ftUnknown && IsText(value)
        && value.toString().trimmed().isEmpty())
        return {};
    switch (type) {
    case ftInteger:
    case ftLargeint: return ToInteger(value, fieldName);
    case ftFloat: return ToFloat(value, fieldName);
    case ftBCD: return ToDecimal(value, fieldName);
    case ftWideString:
    case ftWideMemo:
        // Text fields take dates and booleans in the text ValueToText gives, and doubles with 15
        // significant digits.
        if (value.metaType().id() == QMetaType::QDateTime)
            return ValueToText(ftDateTime, value);
        if (value.metaType().id() == QMetaType::Bool)
            return ValueToText(ftBoolean, value);
        if (value.metaType().id() == QMetaType::Double)
            return QString::number(value.toDouble(), 'g', 15);
        return value.toString();
    case ftBoolean: return ToBoolean(value, fieldName);
    case ftDateTime: return ToDateTime(value, fieldName);
    case ftBlob: return value.toByteArray();
    case ftUnknown: return value;
    }
    return value;
}

QVariant NormalizeStoredValue(TFieldType type, const QVariant &value, const QString &fieldName)
{
    if (type != ftBCD || IsNullValue(value))
        return NormalizeValue(type, value, fieldName);
    // Decimal text that does not parse stays as the text it is instead of raising an error; blank
    // text becomes null.
    if (IsText(value) && !TextDecimal(value.toString()))
        return value.toString().trimmed().isEmpty() ? QVariant() : value;
    const QVariant figure = NormalizeValue(type, value, fieldName);
    // A double whose Decimal does not give the same double back stays a double:
    // 0.30000000000000004 reads as 0.300, whose double is 0.3, so it is kept as read.
    if (const auto d = DecimalFromVariant(figure);
        d && value.metaType().id() == QMetaType::Double && d->ToDouble() != value.toDouble())
        return value.toDouble();
    return figure;
}

QString ValueToText(TFieldType type, const QVariant &normalized)
{
    if (IsNullValue(normalized))
        return {};
    switch (type) {
    case ftBCD:
        // A decimal field may hold a Decimal, foreign text or a double kept by the converters
        // above; each gets its own text.
        if (auto d = DecimalFromVariant(normalized))
            return d->ToString();
        if (IsText(normalized))
            return normalized.toString();       // text another program put where a figure belongs
        return RealText(normalized.toDouble()); // a real as the package holds it
    case ftFloat: return QString::number(normalized.toDouble(), 'g', 15);
    case ftBoolean: return normalized.toBool() ? QStringLiteral("True") : QStringLiteral("False");
    case ftDateTime: {
        QDateTime dt = normalized.toDateTime();
        return dt.toString(dt.time().msecsSinceStartOfDay() == 0 ? QStringLiteral("yyyy-MM-dd")
                                                                 : QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    }
    default: break;
    }
    // A Decimal held under another type, such as an unknown field, still prints as its shortest
    // text.
    if (auto d = DecimalFromVariant(normalized))
        return d->ToString();
    return normalized.toString();
}

bool SameValue(const QVariant &a, const QVariant &b)
{
    const bool an = IsNullValue(a), bn = IsNullValue(b);
    if (an || bn)
        return an == bn;
    // Two Decimals compare by their thousandths; every other pair uses QVariant's own equality.
    if (auto da = DecimalFromVariant(a)) {
        if (auto db = DecimalFromVariant(b))
            return *da == *db;
    }
    return a == b;
}

} // namespace data
