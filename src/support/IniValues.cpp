/*
 * Converts settings values between text and typed form: 32-bit integers in decimal or hexadecimal,
 * floats in one locale-independent form, and dates in the program's own formats with a numeric
 * fallback. Each Format function has a Parse partner that reads its output back; FormatFloat
 * writes NAN, INF and -INF, which ParseFloat checks for before any number parsing. The only state
 * kept between calls is the compiled date pattern, built once on first use.
 */
#include "support/IniValues.h"

#include "platform/text/FormatSettings.h"

#include <QDateTime>
#include <QLocale>
#include <QRegularExpression>

#include <cmath>

namespace support {

std::optional<std::int32_t> ParseInteger(QStringView text)
{
    // The sign comes before the base prefix, so "-$10" and "-0x10" are accepted, while "$-10"
    // fails in the digit loop.
    QStringView s = text.trimmed();
    bool negative = false;
    if (!s.isEmpty() && (s.front() == u'-' || s.front() == u'+')) {
        negative = s.front() == u'-';
        s = s.mid(1);
    }
    int base = 10;
    if (s.startsWith(u'$')) {
        base = 16;
        s = s.mid(1);
    } else if (s.startsWith(QLatin1String("0x"), Qt::CaseInsensitive)) {
        base = 16;
        s = s.mid(2);
    }
    if (s.isEmpty())
        return std::nullopt;
    // The value is built in 64 bits and refused as soon as it passes FFFFFFFF, so the
    // multiplication never overflows: the largest intermediate is FFFFFFFF * 16 + 15.
    std::uint64_t value = 0;
    for (QChar c : s) {
        // Only ASCII digits count, since QChar::isDigit alone would also accept other Unicode
        // digits. A through F count only in base 16, so "1A" in decimal gives -1 and is refused.
        const int digit = c.isDigit() && c.unicode() < 128 ? c.unicode() - u'0'
                          : (base == 16 && c.toUpper() >= u'A' && c.toUpper() <= u'F')
                              ? c.toUpper().unicode() - u'A' + 10
                              : -1;
        if (digit < 0 || digit >= base)
            return std::nullopt;
        value = value * std::uint64_t(base) + std::uint64_t(digit);
        if (value > 0xFFFFFFFFull)
            return std::nullopt;
    }
    // Hexadecimal wraps into the signed range: "$FFFFFFFF" gives bits FFFFFFFF, which is -1, and
    // "-$1" gives 0u - 1, which is also -1.
    if (base == 16) {
        const std::uint32_t bits = std::uint32_t(value);
        const std::int32_t v = std::int32_t(bits);
        return negative ? std::int32_t(0u - bits) : v;
    }
    // A negative decimal may reach 2147483648 because -2147483648 is the smallest int32.
    // "-2147483648" passes here, while "2147483648" is refused below.
    if (negative) {
        if (value > 2147483648ull)
            return std::nullopt;
        return std::int32_t(-std::int64_t(value));
    }
    if (value > 2147483647ull)
        return std::nullopt;
    return std::int32_t(value);
}

QString FormatFloat(double value)
{
    if (std::isnan(value))
        return QStringLiteral("NAN");
    if (std::isinf(value))
        return value > 0 ? QStringLiteral("INF") : QStringLiteral("-INF");
    // Both 0 and -0 compare equal to zero and write "0".
    if (value == 0)
        return QStringLiteral("0");
    // Whole numbers below 1e15 in magnitude print with no fraction or exponent, so 1e14 gives
    // "100000000000000". Larger or fractional values take the shortest round-trip form.
    if (value == std::trunc(value) && std::fabs(value) < 1e15)
        return QString::number(value, 'f', 0);
    QString s = QString::number(value, 'g', QLocale::FloatingPointShortest);
    const qsizetype e = s.indexOf(u'e');
    if (e >= 0) {
        // "1.5e-05" -> "1.5E-5", "1e+20" -> "1E20"
        QString mantissa = s.left(e);
        QString exponent = s.mid(e + 1);
        const bool neg = exponent.startsWith(u'-');
        if (exponent.startsWith(u'-') || exponent.startsWith(u'+'))
            exponent.remove(0, 1);
        // Leading zeros of the exponent are dropped, but at least one digit is kept.
        while (exponent.size() > 1 && exponent.startsWith(u'0'))
            exponent.remove(0, 1);
        s = mantissa + u'E' + (neg ? QStringLiteral("-") : QString()) + exponent;
    }
    return s;
}

std::optional<double> ParseFloat(QStringView text)
{
    const QStringView s = text.trimmed();
    if (s.isEmpty())
        return std::nullopt;
    if (s.compare(QLatin1String("NAN"), Qt::CaseInsensitive) == 0)
        return std::nan("");
    if (s.compare(QLatin1String("INF"), Qt::CaseInsensitive) == 0)
        return HUGE_VAL;
    if (s.compare(QLatin1String("-INF"), Qt::CaseInsensitive) == 0)
        return -HUGE_VAL;
    // The C locale fixes "." as the decimal point whatever the user's locale. Group separators are
    // rejected, so "1,000" fails instead of reading as 1000.
    QLocale c = QLocale::c();
    c.setNumberOptions(QLocale::RejectGroupSeparator);
    bool ok = false;
    const double v = c.toDouble(s, &ok);
    if (!ok)
        return std::nullopt;
    return v;
}

QString FormatDateTime(TDateTime value)
{
    const QDateTime dt = text::FromTDateTime(value);
    if (!dt.isValid())
        return {};
    QString s = dt.date().toString(text::ShortDateFormat());
    // The time is appended only when it is not exactly midnight. A midnight value therefore writes
    // the date alone, which the second format in ParseInProgramFormats reads back.
    if (dt.time().msecsSinceStartOfDay() != 0)
        s += u' ' + dt.time().toString(text::LongTimeFormat());
    return s;
}

namespace {

// The text read in the program's own formats, the time left out or not.
std::optional<TDateTime> ParseInProgramFormats(const QString &text)
{
    const QString date = text::ShortDateFormat();
    // The date-with-time format is tried before the date alone.
    for (const QString &format : {QString(date + u' ' + text::LongTimeFormat()), date}) {
        const QDateTime dt = QDateTime::fromString(text, format);
        if (dt.isValid())
            return text::ToTDateTime(QDateTime(dt.date(), dt.time(), Qt::UTC));
    }
    return std::nullopt;
}

} // namespace

std::optional<TDateTime> ParseDateTime(QStringView text)
{
    if (const auto inFormat = ParseInProgramFormats(text.trimmed().toString()))
        return inFormat;
    // This fallback accepts a 1 to 4 digit year, then month and day separated by "/" or "-". An
    // optional time may follow after blanks or "T", with optional seconds and a fraction of up to
    // three digits.
    static const QRegularExpression re(QStringLiteral(
        R"(^\s*(\d{1,4})[/-](\d{1,2})[/-](\d{1,2})(?:(?:\s+|T)(\d{1,2}):(\d{1,2})(?::(\d{1,2})(?:\.(\d{1,3}))?)?)?\s*$)"));
    const QRegularExpressionMatch m = re.match(text.toString());
    if (!m.hasMatch())
        return std::nullopt;
    const QDate date(m.capturedView(1).toInt(), m.capturedView(2).toInt(), m.capturedView(3).toInt());
    QTime time(0, 0);
    if (m.hasCaptured(4)) {
        // The fraction is padded on the right to milliseconds, so ".5" becomes "500" (500 ms) and
        // ".05" becomes "050" (50 ms).
        QString ms = m.captured(7);
        while (!ms.isEmpty() && ms.size() < 3)
            ms += u'0';
        time = QTime(m.capturedView(4).toInt(), m.capturedView(5).toInt(),
                     m.hasCaptured(6) ? m.capturedView(6).toInt() : 0, ms.isEmpty() ? 0 : ms.toInt());
    }
    // QDate and QTime are invalid for out-of-range fields such as month 13 or hour 25, and such
    // text returns nullopt.
    if (!date.isValid() || !time.isValid())
        return std::nullopt;
    return text::ToTDateTime(QDateTime(date, time, Qt::UTC)); // UTC: no local-time gaps to fall into
}

} // namespace support
