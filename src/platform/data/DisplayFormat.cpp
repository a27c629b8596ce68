/*
 * Renders numbers and date-times in the header's format language. A number format is split into
 * sections, each parsed into a Pattern, Digits prints a non-negative magnitude by a pattern, and
 * FormatNumber picks the section and the sign. A date format is translated token by token into a
 * Qt format string.
 */
#include "platform/data/DisplayFormat.h"

#include <QStringList>

#include <cmath>

namespace data {

namespace {

// Splits at ';' outside quotes.
QStringList Sections(const QString &format)
{
    // Starts with one empty section, so a format without ';' still yields one; quote characters
    // stay in the text for Parse to read.
    QStringList sections{QString()};
    QChar quote;
    for (QChar c : format) {
        if (!quote.isNull()) {
            if (c == quote)
                quote = QChar();
        } else if (c == u'"' || c == u'\'') {
            quote = c;
        } else if (c == u';') {
            sections.append(QString());
            continue;
        }
        sections.last().append(c);
    }
    return sections;
}

// For "#,##0.0#": minWhole 1 (the '0's before the point), maxPlaces 2, minPlaces 1 (up to the last
// '0' after the point), thousands on.
struct Pattern
{
    QString prefix, suffix;
    int minWhole = 0;
    int minPlaces = 0;
    int maxPlaces = 0;
    bool thousands = false;
    bool percent = false;
    bool any = false; // has digit placeholders
};

Pattern Parse(const QString &section)
{
    Pattern p;
    bool inPlaces = false;
    bool afterDigits = false;
    QChar quote;
    for (QChar c : section) {
        if (!quote.isNull()) {
            if (c == quote)
                quote = QChar();
            else
                (afterDigits ? p.suffix : p.prefix).append(c);
            continue;
        }
        if (c == u'"' || c == u'\'') {
            quote = c;
        } else if (c == u'0' || c == u'#') {
            if (afterDigits && !p.suffix.isEmpty()) {
                p.suffix.clear(); // a literal between placeholders: kept out, digits go on
            }
            p.any = true;
            if (inPlaces) {
                ++p.maxPlaces;
                if (c == u'0')
                    p.minPlaces = p.maxPlaces;
            } else if (c == u'0') {
                ++p.minWhole;
            }
            afterDigits = true;
        } else if (c == u'.' && !inPlaces) {
            inPlaces = true;
            afterDigits = true;
        } else if (c == u',' && !inPlaces) {
            p.thousands = true;
        } else {
            if (c == u'%')
                p.percent = true;
            (afterDigits ? p.suffix : p.prefix).append(c);
        }
    }
    return p;
}

QString Digits(const Pattern &p, Decimal magnitude)
{
    // Expects a non-negative magnitude: whole and place digits are printed from its thousandths
    // without a sign.
    const Decimal rounded = magnitude.Rounded(std::min(p.maxPlaces, Decimal::Scale));
    const std::int64_t t = rounded.Thousandths();
    QString whole = QString::number(t / Decimal::Unit);
    // With no '0' before the point a zero whole part is left out, so "#.##" prints 0.5 as ".5".
    if (whole == u"0" && p.minWhole == 0)
        whole.clear();
    while (whole.size() < p.minWhole)
        whole.prepend(u'0');
    if (p.thousands) {
        for (qsizetype i = whole.size() - 3; i > 0; i -= 3)
            whole.insert(i, u',');
    }
    // The three stored places, zero-padded, are cut or padded to maxPlaces, then stripped of
    // trailing zeros down to minPlaces: 1234.5 with "#,##0.00" gives "500", then "50", so
    // "1,234.50".
    QString places = QStringLiteral("%1").arg(t % Decimal::Unit, Decimal::Scale, 10, QChar(u'0'));
    while (places.size() < p.maxPlaces)
        places.append(u'0');
    places.truncate(p.maxPlaces);
    while (places.size() > p.minPlaces && places.endsWith(u'0'))
        places.chop(1);
    if (whole.isEmpty() && places.isEmpty())
        whole = QStringLiteral("0");
    return places.isEmpty() ? whole : whole + u'.' + places;
}

} // namespace

QString FormatNumber(const QString &format, Decimal value)
{
    if (format.isEmpty())
        return value.ToString();
    const QStringList sections = Sections(format);
    const Pattern first = Parse(sections[0]);
    auto scaled = [](const Pattern &p, Decimal v) { return p.percent ? v * Decimal::FromInt(100) : v; };
    const bool negative = value < Decimal();
    const Decimal magnitude = negative ? -value : value;
    // The zero section serves values that show as zero in the first section.
    if (sections.size() >= 3 && !sections[2].isEmpty()
        && scaled(first, magnitude).Rounded(std::min(first.maxPlaces, Decimal::Scale)) == Decimal())
        return Parse(sections[2]).prefix + Parse(sections[2]).suffix
               + (Parse(sections[2]).any ? Digits(Parse(sections[2]), Decimal()) : QString());
    // A non-empty negative section prints the magnitude and adds no minus; its literals carry the
    // sign, e.g. "0;(0)" prints -5 as "(5)".
    if (negative && sections.size() >= 2 && !sections[1].isEmpty()) {
        const Pattern p = Parse(sections[1]);
        return p.prefix + (p.any ? Digits(p, scaled(p, magnitude)) : QString()) + p.suffix;
    }
    const QString digits = first.any ? Digits(first, scaled(first, magnitude)) : QString();
    // The minus is left off when the digits show only zeros: -0.004 with "0.00" prints "0.00". It
    // goes before the prefix, so "￥0.00" prints -3 as "-￥3.00".
    const bool showsZero = digits.count(u'0') + digits.count(u'.') + digits.count(u',') == digits.size();
    return (negative && !showsZero ? QStringLiteral("-") : QString()) + first.prefix + digits + first.suffix;
}

QString FormatNumber(const QString &format, double value)
{
    // Values under 10^14 take the Decimal path; infinities and NaN, like values from 10^18 up,
    // print with 15 significant digits.
    if (std::isfinite(value) && std::fabs(value) < 1e14)
        return FormatNumber(format, Decimal::FromDouble(value));
    if (std::isfinite(value) && std::fabs(value) < 1e18) {
        // Beyond the decimal range (a sum of large figures): whole units, grouped as the format groups,
        // never an exponent that reads as another number.
        QString digits = QString::number(std::round(std::fabs(value)), 'f', 0);
        if (format.contains(u','))
            for (qsizetype at = digits.size() - 3; at > 0; at -= 3)
                digits.insert(at, u',');
        return value < 0 ? u'-' + digits : digits;
    }
    return QString::number(value, 'g', 15);
}

QString FormatDateTime(const QString &format, const QDateTime &value)
{
    if (format.isEmpty())
        return value.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    QString qt;
    QChar lastLetter;
    for (qsizetype i = 0; i < format.size();) {
        const QChar c = format[i];
        if (c == u'"' || c == u'\'') {
            // A quoted literal becomes a Qt quoted literal with inner apostrophes doubled; an
            // unclosed quote runs to the end of the format.
            const qsizetype end = format.indexOf(c, i + 1);
            const QString literal = format.mid(i + 1, (end < 0 ? format.size() : end) - i - 1);
            qt += u'\'' + QString(literal).replace(u'\'', QStringLiteral("''")) + u'\'';
            i = end < 0 ? format.size() : end + 1;
            continue;
        }
        qsizetype run = 1;
        while (i + run < format.size() && format[i + run].toLower() == c.toLower())
            ++run;
        const QChar l = c.toLower();
        if (l == u'y') {
            qt += run >= 3 ? QStringLiteral("yyyy") : QStringLiteral("yy");
        } else if (l == u'm') {
            // An m run means minutes when the last letter before it, separators skipped, was h: in
            // "hh:mm" it is minutes, in "yyyy-mm" the month.
            const bool minutes = lastLetter == u'h';
            qt += QString(std::min<qsizetype>(run, minutes ? 2 : 4), minutes ? u'm' : u'M');
        } else if (l == u'n') {
            qt += QString(std::min<qsizetype>(run, 2), u'm');
        } else if (l == u'd') {
            qt += QString(std::min<qsizetype>(run, 4), u'd');
        } else if (l == u'h') {
            qt += QString(std::min<qsizetype>(run, 2), u'H');
        } else if (l == u's') {
            qt += QString(std::min<qsizetype>(run, 2), u's');
        } else if (l == u'z') {
            qt += QStringLiteral("zzz");
        } else if (c.isLetter()) {
            // Letters with no meaning here are quoted so Qt does not read them as its own fields.
            qt += u'\'' + format.mid(i, run) + u'\'';
        } else {
            qt += format.mid(i, run);
        }
        if (c.isLetter())
            lastLetter = l;
        i += run;
    }
    return value.toString(qt);
}

} // namespace data
