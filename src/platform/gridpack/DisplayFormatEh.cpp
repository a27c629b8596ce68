#include "platform/gridpack/DisplayFormatEh.h"

#include <QDateTime>
#include <QRegularExpression>

#include <cmath>
#include <cstdio>

namespace gridpack {

namespace {

// The decimal digits of |value| rounded half away from zero to `decimals` places,
// taken from 17 significant digits so binary noise below them does not decide a tie.
QString RoundedDigits(double value, int decimals)
{
    char buf[64];
    std::snprintf(buf, sizeof buf, "%.16e", std::fabs(value));
    // buf: d.dddddddddddddddde±XX
    QString mantissa;
    const char *p = buf;
    for (; *p && *p != 'e'; ++p)
        if (*p != '.')
            mantissa.append(QLatin1Char(*p));
    const int exponent = std::atoi(p + 1);
    // Digits before the point: exponent + 1 (may be <= 0).
    int intDigits = exponent + 1;
    QString digits = mantissa;
    if (intDigits <= 0) {
        digits = QString(1 - intDigits, QLatin1Char('0')) + digits;
        intDigits = 1;
    }
    const int keep = intDigits + decimals;
    while (digits.size() < keep + 1)
        digits.append(QLatin1Char('0'));
    bool roundUp = digits.at(keep) >= QLatin1Char('5');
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

} // namespace

QString FormatNumber(const QString &mask, double value)
{
    if (mask.isEmpty())
        return QString::number(value, 'g', 15);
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
    if (suffix.contains(QLatin1Char('%')))
        value *= 100.0;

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

    const QString rounded = RoundedDigits(value, maxDec);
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
    const bool zero = !intPart.contains(QRegularExpression(QStringLiteral("[1-9]")))
                      && !fracPart.contains(QRegularExpression(QStringLiteral("[1-9]")));
    QString text = intPart;
    if (!fracPart.isEmpty())
        text += QLatin1Char('.') + fracPart;
    if (value < 0 && !zero)
        text.prepend(QLatin1Char('-'));
    return prefix + text + suffix;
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
    bool ok = false;
    const double d = value.toDouble(&ok);
    return ok ? FormatNumber(mask, d) : value.toString();
}

} // namespace gridpack
