/*
 * Turns typed number text into an exact decimal variant or an EDatabaseError. HalfWidthFigure
 * first brings full-width input to ASCII. FigureReader then takes off one sign, splits at the
 * point, checks separators and digits, limits whole digits and drops trailing fraction zeros. Only
 * then does it hand the rebuilt text to data::Decimal::Parse. Every refusal goes through Refuse,
 * which puts the bracketed field label in front of the rule and the advice.
 */
#include "platform/ui/TypedFigure.h"

#include "platform/data/DataErrors.h"
#include "platform/data/Decimal.h"

#include <QRegularExpression>

namespace ui {

namespace {

bool IsDigit(QChar c)
{
    return c >= u'0' && c <= u'9';
}

bool AllDigits(QStringView text)
{
    for (QChar c : text) {
        if (!IsDigit(c))
            return false;
    }
    return true;
}

// "1,234,567" or "1 234 567": one kind of separator, a first group of one to three digits, then
// groups of exactly three.
bool ProperlyGrouped(const QString &whole)
{
    // Built once; each pattern allows one kind of separator, so "1,234 567" and "1234,567" both
    // fail.
    static const QRegularExpression commas(QStringLiteral("^[0-9]{1,3}(,[0-9]{3})+$"));
    static const QRegularExpression blanks(QStringLiteral("^[0-9]{1,3}( [0-9]{3})+$"));
    return commas.match(whole).hasMatch() || blanks.match(whole).hasMatch();
}

class FigureReader
{
public:
    FigureReader(const QString &typed, const QString &label) : typed_(typed), label_(label) {}

    QString Quoted() const { return data::QuotedFigure(typed_); }
    [[noreturn]] void Refuse(const QString &rule, const QString &advice = QStringLiteral("请改正后再保存。")) const
    {
        const QString field = label_.isEmpty() ? QString() : QStringLiteral("[%1]").arg(label_);
        throw EDatabaseError(field + rule + advice);
    }
    // The package's own limits, with the field in front as every refusal here has it.
    [[noreturn]] void OutOfRange() const
    {
        // The package's message is caught and thrown again through Refuse with an empty advice, so
        // it gains the field prefix.
        try {
            data::ThrowOutOfRange(typed_);
        } catch (const EDatabaseError &e) {
            Refuse(e.Message(), QString());
        }
    }
    [[noreturn]] void TooManyDigits(data::Decimal figure) const
    {
        try {
            data::ThrowTooManyDigits(typed_, figure);
        } catch (const EDatabaseError &e) {
            Refuse(e.Message(), QString());
        }
    }
    [[noreturn]] void NotANumber() const
    {
        Refuse(QStringLiteral("%1不是有效的数值。").arg(Quoted()), QStringLiteral("请输入数字。"));
    }

    QVariant Read(bool wholeNumber) const
    {
        QString text = HalfWidthFigure(typed_).trimmed();
        if (text.isEmpty())
            return {};
        QString sign;
        // Only one leading sign is taken; a second sign later fails the character loop, and a plus
        // sign is simply dropped.
        if (text.front() == u'-' || text.front() == u'+') {
            sign = text.front() == u'-' ? QStringLiteral("-") : QString();
            text.remove(0, 1);
        }
        const qsizetype point = text.indexOf(u'.');
        QString whole = point < 0 ? text : text.left(point);
        QString fraction = point < 0 ? QString() : text.mid(point + 1);
        // A text of just "." or just a sign ends here.
        if (whole.isEmpty() && fraction.isEmpty())
            NotANumber();
        for (QChar c : text) {
            if (!IsDigit(c) && c != u'.' && c != u',' && c != u' ')
                NotANumber(); // a second sign, a letter
        }
        if (fraction.contains(u'.'))
            NotANumber();
        if (fraction.contains(u',') || fraction.contains(u' ')
            || ((whole.contains(u',') || whole.contains(u' ')) && !ProperlyGrouped(whole)))
            Refuse(QStringLiteral("%1中的分隔符用错了：逗号（或空格）只能用作千位分隔符，在小数点前每三位一组"
                                  "（例如1,234,567.5）。")
                       .arg(Quoted()));
        whole.remove(u',').remove(u' ');
        if (!AllDigits(whole) || !AllDigits(fraction))
            NotANumber();
        // Leading zeros do not count toward the limit: "000123" has three whole digits, and more
        // than fifteen are refused before parsing.
        qsizetype lead = 0;
        while (lead < whole.size() && whole[lead] == u'0')
            ++lead;
        if (whole.size() - lead > 15)
            OutOfRange();
        while (fraction.endsWith(u'0'))
            fraction.chop(1); // "10.0" and "1.2340" are the figures 10 and 1.234
        if (wholeNumber && !fraction.isEmpty())
            Refuse(QStringLiteral("只能填写整数，%1有小数。").arg(Quoted()));
        // Trailing zeros are already gone, so "1.2340" counts three decimals, not four.
        if (fraction.size() > data::Decimal::Scale)
            Refuse(QStringLiteral("小数最多3位，%1有%2位小数。").arg(Quoted()).arg(fraction.size()));
        // "－1,234.50" becomes "-1,234.50", then sign "-", whole "1234" and fraction "5", so exact
        // is "-1234.5"; ".5" gives "0.5".
        const QString exact = sign + (whole.isEmpty() ? QStringLiteral("0") : whole)
                              + (fraction.isEmpty() ? QString() : QStringLiteral(".") + fraction);
        const auto figure = data::Decimal::Parse(exact);
        if (!figure)
            OutOfRange();
        if (!figure->ReadsBackFromDouble())
            TooManyDigits(*figure);
        return data::DecimalVariant(*figure);
    }

private:
    // References only: a reader must not outlive the strings it was built from, as
    // ReadTypedFigure's temporary does not.
    const QString &typed_;
    const QString &label_;
};

} // namespace

QString HalfWidthFigure(QString text)
{
    for (QChar &c : text) {
        const char16_t u = c.unicode();
        // Subtracting 0xFEE0 maps each full-width form to its ASCII one, for example U+FF0C to
        // ','.
        if ((u >= u'０' && u <= u'９') || u == u'．' || u == u'－' || u == u'＋' || u == u'，')
            c = QChar(char16_t(u - 0xFEE0));
        else if (u == u'\u3000')
            c = QChar(u' ');
        else if (u == u'\u2212') // the minus sign of documents and spreadsheets
            c = QChar(u'-');
    }
    return text;
}

QVariant ReadTypedFigure(const QString &typed, bool wholeNumber, const QString &label)
{
    return FigureReader(typed, label).Read(wholeNumber);
}

} // namespace ui
