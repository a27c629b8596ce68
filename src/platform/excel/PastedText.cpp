/*
 * Decides whether a pasted cell text is a number, and splits pasted text into rows and cells. A
 * quick scan reads the plain decimal shape first, and only texts of another shape go through the
 * regular expression. Both paths refuse more than 15 significant digits and non-finite results.
 */
#include "platform/excel/PastedText.h"

#include <QRegularExpression>
#include <cmath>

namespace excel {

namespace {

// Significant digits of a number written without exponent: leading and trailing zeros aside.
qsizetype SignificantDigits(QString digits)
{
    // "0012300" leaves "123", which is 3 digits.
    while (digits.startsWith(QLatin1Char('0')))
        digits.remove(0, 1);
    while (digits.endsWith(QLatin1Char('0')))
        digits.chop(1);
    return digits.size();
}

std::optional<double> ToNumber(const QString &text, qsizetype significantDigits)
{
    // Sixteen or more digits stay text rather than lose precision in the double.
    if (significantDigits > 15)
        return std::nullopt;
    bool ok = false;
    const double v = text.toDouble(&ok);
    // A text too large for a double, such as "1e400", is refused.
    if (!ok || !std::isfinite(v))
        return std::nullopt;
    return v;
}

// The common shape of an export's numbers, "-123.45", read without the pattern below; nothing
// when the text has another shape (the pattern decides those).
std::optional<std::optional<double>> ReadPlainDecimal(const QString &text)
{
    const qsizetype n = text.size();
    // The shape is an optional sign, digits, and an optional point with digits; at least one of
    // the two digit runs must be non-empty.
    qsizetype p = n > 0 && (text[0] == u'-' || text[0] == u'+') ? 1 : 0;
    const qsizetype intStart = p;
    while (p < n && text[p] >= u'0' && text[p] <= u'9')
        ++p;
    const qsizetype intEnd = p;
    qsizetype fracStart = p, fracEnd = p;
    if (p < n && text[p] == u'.') {
        fracStart = ++p;
        while (p < n && text[p] >= u'0' && text[p] <= u'9')
            ++p;
        fracEnd = p;
    }
    // Any other character, blanks included, hands the text to the pattern by returning no result;
    // "", "+" and "." do the same.
    if (p != n || (intEnd == intStart && fracEnd == fracStart))
        return std::nullopt;
    // A matching shape always returns an inner result, number or not, so "12345678901234567" stays
    // text without reaching the pattern.
    return ToNumber(
        text, SignificantDigits(text.mid(intStart, intEnd - intStart) + text.mid(fracStart, fracEnd - fracStart)));
}

} // namespace

std::optional<double> ReadTypedNumber(const QString &text)
{
    if (const auto plain = ReadPlainDecimal(text))
        return *plain;
    static const QRegularExpression number(
        QStringLiteral(R"(^\s*([+-]?)((?:\d{1,3}(?:,\d{3})+)|\d*)(\.\d*)?([eE][+-]?\d+)?\s*$)"));
    const auto m = number.match(text);
    if (!m.hasMatch())
        return std::nullopt;
    QString integral = m.captured(2);
    const QString fraction = m.captured(3);
    if (integral.isEmpty() && fraction.size() <= 1)
        return std::nullopt; // "", ".", "+", "e5"
    integral.remove(QLatin1Char(','));
    // Commas are dropped before parsing and the exponent counts no digits: "1,234.5e3" reads as
    // 1234.5e3, with 5 significant digits.
    return ToNumber(m.captured(1) + integral + fraction + m.captured(4), SignificantDigits(integral + fraction.mid(1)));
}

QList<QStringList> SplitPastedText(QString text)
{
    while (text.endsWith(QChar(0)))
        text.chop(1);
    QList<QStringList> rows;
    if (text.isEmpty())
        return rows;
    // CR LF is replaced before a lone CR, so it makes one line break, not two.
    text.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    text.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    // A trailing line break leaves a last row holding one empty cell: "a\n" gives [["a"], [""]].
    for (const QString &line : text.split(QLatin1Char('\n')))
        rows.append(line.split(QLatin1Char('\t')));
    return rows;
}

} // namespace excel
