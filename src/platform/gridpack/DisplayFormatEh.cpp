#include "platform/gridpack/DisplayFormatEh.h"

#include "platform/data/Decimal.h"

#include <QDateTime>

#include <cmath>
#include <cstdio>

namespace gridpack {

namespace {

// |value| as plain decimal text of 17 significant digits, so binary noise below them does
// not decide a tie (what the original platform's extended-precision formatting did).
QString PlainDigits(double value)
{
    char buf[64];
    std::snprintf(buf, sizeof buf, "%.16e", std::fabs(value));
    QString mantissa;
    const char *p = buf;
    for (; *p && *p != 'e'; ++p)
        if (*p != '.')
            mantissa.append(QLatin1Char(*p));
    const int exponent = std::atoi(p + 1);
    int intDigits = exponent + 1;
    if (intDigits <= 0) {
        mantissa.prepend(QString(1 - intDigits, QLatin1Char('0')));
        intDigits = 1;
    }
    while (mantissa.size() < intDigits)
        mantissa.append(QLatin1Char('0'));
    return mantissa.left(intDigits) + QLatin1Char('.') + mantissa.mid(intDigits);
}

// Plain text "123.4567" (no sign) rounded half away from zero to `decimals` places.
QString RoundText(const QString &plain, int decimals)
{
    const int dot = plain.indexOf(QLatin1Char('.'));
    QString digits = dot < 0 ? plain : plain.left(dot) + plain.mid(dot + 1);
    int intDigits = dot < 0 ? int(plain.size()) : dot;
    const int keep = intDigits + decimals;
    while (digits.size() < keep + 1)
        digits.append(QLatin1Char('0'));
    const bool roundUp = digits.at(keep) >= QLatin1Char('5');
    digits.truncate(keep);
    if (roundUp) {
        int i = keep - 1;
        for (; i >= 0; --i) {
            if (digits.at(i) == QLatin1Char('9')) {
                digits[i] = QLatin1Char('0');
            } else {
                digits[i] = QChar(digits.at(i).unicode() + 1);
                break;
            }
        }
        if (i < 0) {
            digits.prepend(QLatin1Char('1'));
            ++intDigits;
        }
    }
    if (decimals == 0)
        return digits;
    return digits.left(intDigits) + QLatin1Char('.') + digits.mid(intDigits);
}

QString FormatPlain(const QString &mask, bool negative, QString plain)
{
    // Locate the numeric part of the mask: the first run of 0 # , . characters.
    const QString numeric = QStringLiteral("0#,.");
    int start = 0;
    while (start < mask.size() && !numeric.contains(mask.at(start)))
        ++start;
    int end = start;
    while (end < mask.size() && numeric.contains(mask.at(end)))
        ++end;
    const QString prefix = mask.left(start);
    const QString suffix = mask.mid(end);
    const QString body = mask.mid(start, end - start);
    if (suffix.contains(QLatin1Char('%'))) {
        // Times 100: move the point two places right.
        int dot = plain.indexOf(QLatin1Char('.'));
        if (dot < 0) {
            plain += QLatin1Char('.');
            dot = int(plain.size()) - 1;
        }
        plain.remove(dot, 1);
        while (plain.size() < dot + 2)
            plain.append(QLatin1Char('0'));
        plain.insert(dot + 2, QLatin1Char('.'));
    }

    const int point = body.indexOf(QLatin1Char('.'));
    const QString intMask = point < 0 ? body : body.left(point);
    const QString fracMask = point < 0 ? QString() : body.mid(point + 1);
    const bool thousands = intMask.contains(QLatin1Char(','));
    const int minInt = int(intMask.count(QLatin1Char('0')));
    const int maxDec = int(fracMask.count(QLatin1Char('0')) + fracMask.count(QLatin1Char('#')));
    int minDec = 0;
    for (QChar c : fracMask) {
        if (c == QLatin1Char('0'))
            ++minDec;
        else if (c == QLatin1Char('#'))
            break;
    }

    const QString rounded = RoundText(plain, maxDec);
    const int dot = rounded.indexOf(QLatin1Char('.'));
    QString intPart = dot < 0 ? rounded : rounded.left(dot);
    QString fracPart = dot < 0 ? QString() : rounded.mid(dot + 1);
    while (fracPart.size() > minDec && fracPart.endsWith(QLatin1Char('0')))
        fracPart.chop(1);
    while (intPart.size() > 1 && intPart.startsWith(QLatin1Char('0')))
        intPart.remove(0, 1);
    if (intPart == QLatin1String("0") && minInt == 0 && !fracPart.isEmpty())
        intPart.clear();
    while (intPart.size() < minInt)
        intPart.prepend(QLatin1Char('0'));
    if (thousands) {
        for (int i = int(intPart.size()) - 3; i > 0; i -= 3)
            intPart.insert(i, QLatin1Char(','));
    }
    auto hasNonZero = [](const QString &t) {
        for (QChar c : t)
            if (c >= QLatin1Char('1') && c <= QLatin1Char('9'))
                return true;
        return false;
    };
    QString text = intPart;
    if (!fracPart.isEmpty())
        text += QLatin1Char('.') + fracPart;
    if (negative && (hasNonZero(intPart) || hasNonZero(fracPart)))
        text.prepend(QLatin1Char('-'));
    return prefix + text + suffix;
}

} // namespace

QString FormatNumber(const QString &mask, double value)
{
    if (mask.isEmpty())
        return QString::number(value, 'g', 15);
    return FormatPlain(mask, value < 0, PlainDigits(value));
}

QString FormatValue(const QString &mask, const QVariant &value)
{
    if (value.isNull() || !value.isValid())
        return {};
    switch (value.typeId()) {
    case QMetaType::QDateTime:
        return value.toDateTime().toString(mask);
    case QMetaType::QDate:
        return value.toDate().toString(mask);
    case QMetaType::QTime:
        return value.toTime().toString(mask);
    case QMetaType::QString:
        return value.toString();
    default:
        break;
    }
    if (const auto dec = data::DecimalFromVariant(value)) {
        // Decimals format from their exact digits, not from a binary double.
        if (mask.isEmpty())
            return dec->ToString();
        const QString plain = dec->ToString();
        const bool negative = plain.startsWith(QLatin1Char('-'));
        return FormatPlain(mask, negative, negative ? plain.mid(1) : plain);
    }
    bool ok = false;
    const double d = value.toDouble(&ok);
    return ok ? FormatNumber(mask, d) : value.toString();
}

} // namespace gridpack
