// Value conversions of the data module. They read a value the way the package's driver hands it
// over (a variant) through its text form, so a value that is not plainly a number gives 0.
#include "client/UData.h"

#include "platform/data/Decimal.h"

#include <QLocale>

#include <limits>

namespace {

bool IsNull(const QVariant &v)
{
    return !v.isValid() || v.isNull();
}

// The text a variant shows; Booleans read "True"/"False" as the platform's variants do, decimals
// show without trailing zeros.
QString VariantText(const QVariant &v)
{
    if (const auto decimal = data::DecimalFromVariant(v))
        return decimal->ToString();
    if (v.typeId() == QMetaType::Bool)
        return v.toBool() ? QStringLiteral("True") : QStringLiteral("False");
    return v.toString();
}

// A 32-bit integer in decimal, or in hexadecimal after "$" or "0x"; blanks in front are allowed.
bool ParseInt32(QString text, qint32 &out)
{
    text = text.trimmed();
    bool negative = false;
    if (text.startsWith(u'-') || text.startsWith(u'+')) {
        negative = text.startsWith(u'-');
        text.remove(0, 1);
    }
    int base = 10;
    if (text.startsWith(u'$')) {
        base = 16;
        text.remove(0, 1);
    } else if (text.startsWith(QStringLiteral("0x"), Qt::CaseInsensitive)) {
        base = 16;
        text.remove(0, 2);
    }
    if (text.isEmpty() || text.startsWith(u'-') || text.startsWith(u'+'))
        return false;
    bool ok = false;
    const qlonglong magnitude = text.toLongLong(&ok, base);
    if (!ok)
        return false;
    const qlonglong value = negative ? -magnitude : magnitude;
    if (value < std::numeric_limits<qint32>::min() || value > std::numeric_limits<qint32>::max())
        return false;
    out = static_cast<qint32>(value);
    return true;
}

} // namespace

double TDM::VarToDub(const QVariant &V)
{
    if (IsNull(V) || V.typeId() == QMetaType::Bool)
        return 0;
    if (const auto decimal = data::DecimalFromVariant(V))
        return decimal->ToDouble();
    switch (V.typeId()) {
    case QMetaType::Double:
    case QMetaType::Float:
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
        // Text and back in the same number format: the number itself.
        return V.toDouble();
    default: break;
    }
    // The system's decimal separator, and no thousands separators, as the platform's float parser.
    QLocale locale = QLocale::system();
    locale.setNumberOptions(QLocale::RejectGroupSeparator);
    bool ok = false;
    const double value = locale.toDouble(VariantText(V).trimmed(), &ok);
    return ok ? value : 0;
}

qint32 TDM::VarToInt(const QVariant &V)
{
    if (IsNull(V))
        return 0;
    QString text;
    if (V.typeId() == QMetaType::Double || V.typeId() == QMetaType::Float) {
        // A whole number shows without decimals; anything else is not an integer.
        const double d = V.toDouble();
        if (d != static_cast<double>(static_cast<qlonglong>(d)))
            return 0;
        text = QString::number(static_cast<qlonglong>(d));
    } else {
        text = VariantText(V);
    }
    qint32 value = 0;
    return ParseInt32(text, value) ? value : 0;
}

qint32 TDM::VarToBit(const QVariant &V)
{
    if (IsNull(V))
        return 0;
    return VariantText(V).compare(QStringLiteral("True"), Qt::CaseInsensitive) == 0 ? -1 : 0;
}

QByteArray TDM::IntToCode4(int I)
{
    // At least four digits with leading zeros; the sign stands in front of them (-0007).
    const qlonglong magnitude = I < 0 ? -static_cast<qlonglong>(I) : I;
    QByteArray digits = QByteArray::number(magnitude);
    if (digits.size() < 4)
        digits.prepend(QByteArray(4 - digits.size(), '0'));
    return I < 0 ? '-' + digits : digits;
}
