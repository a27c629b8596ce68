#include "platform/excel/PastedText.h"

#include <QRegularExpression>
#include <cmath>

namespace excel {

std::optional<double> ReadTypedNumber(const QString &text)
{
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
    QString digits = integral + fraction.mid(1);
    while (digits.startsWith(QLatin1Char('0')))
        digits.remove(0, 1);
    while (digits.endsWith(QLatin1Char('0')))
        digits.chop(1);
    if (digits.size() > 15)
        return std::nullopt;
    bool ok = false;
    const double v = (m.captured(1) + integral + fraction + m.captured(4)).toDouble(&ok);
    if (!ok || !std::isfinite(v))
        return std::nullopt;
    return v;
}

QList<QStringList> SplitPastedText(QString text)
{
    while (text.endsWith(QChar(0)))
        text.chop(1);
    QList<QStringList> rows;
    if (text.isEmpty())
        return rows;
    text.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    text.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    for (const QString &line : text.split(QLatin1Char('\n')))
        rows.append(line.split(QLatin1Char('\t')));
    return rows;
}

} // namespace excel
