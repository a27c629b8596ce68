/*
 * Implements the thousandths arithmetic: text and doubles are read into a 64-bit count of
 * thousandths, printed and rounded back out, and sums and products are worked in 128 bits and
 * checked against ±MaxThousandths before narrowing. FromDouble falls back on the same text parser
 * as Parse when its fast path cannot settle the rounding. DecimalVariant registers the QVariant
 * conversions once before wrapping a value, so every variant it makes converts to text, double and
 * integer.
 */
#include "platform/data/Decimal.h"

#include "platform/data/DataErrors.h"

#include <charconv>
#include <cmath>
#include <mutex>
#include <string>
#include <string_view>

namespace data {

namespace {

__extension__ typedef __int128 Int128;

[[noreturn]] void ThrowOverflow()
{
    throw EDatabaseError(QStringLiteral("数值超出范围（最多15位整数和3位小数）"));
}

// Narrows to 64 bits only after the range test, so any result beyond ±MaxThousandths raises the
// overflow error instead of wrapping.
std::int64_t Checked(Int128 value)
{
    if (value > Decimal::MaxThousandths || value < -Decimal::MaxThousandths)
        ThrowOverflow();
    return std::int64_t(value);
}

// Divides by 10^places, rounding half away from zero.
Int128 DivRound(Int128 value, Int128 divisor)
{
    Int128 q = value / divisor;
    Int128 r = value % divisor;
    if (r < 0)
        r = -r;
    // Rounds half away from zero on the remainder's magnitude: 1234 / 10 gives 123 with r 4, while
    // -2500 / 1000 gives -2 with r 500, and 2·500 ≥ 1000 moves it to -3.
    if (2 * r >= divisor)
        q += value < 0 ? -1 : 1;
    return q;
}

constexpr std::int64_t Pow10(int n)
{
    std::int64_t p = 1;
    for (int i = 0; i < n; ++i)
        p *= 10;
    return p;
}

} // namespace

Decimal Decimal::FromInt(std::int64_t whole)
{
    // Whole numbers beyond 15 digits leave the range once multiplied by 1000 and throw.
    return Decimal(Checked(Int128(whole) * Unit));
}

namespace {

char16_t CharAt(QStringView text, qsizetype i)
{
    return text[i].unicode();
}

char16_t CharAt(std::string_view text, qsizetype i)
{
    return char16_t(static_cast<unsigned char>(text[size_t(i)]));
}

// The parse over any sequence of characters (QStringView, std::string_view).
template <typename Text>
std::optional<std::int64_t> ParseThousandths(const Text &text, char16_t separator)
{
    qsizetype begin = 0, end = qsizetype(text.size());
    auto at = [&](qsizetype i) { return CharAt(text, i); };
    auto blank = [](char16_t c) { return c == u' ' || c == u'\t' || c == u'\r' || c == u'\n'; };
    while (begin < end && blank(at(begin)))
        ++begin;
    while (end > begin && blank(at(end - 1)))
        --end;
    qsizetype i = begin;
    bool negative = false;
    if (i < end && (at(i) == u'-' || at(i) == u'+')) {
        negative = at(i) == u'-';
        ++i;
    }
    // Up to 64 significant digits are kept; a longer run makes the parse fail rather than lose
    // digits.
    char digits[64];
    int count = 0;
    qsizetype pointPos = -1;
    bool anyDigit = false;
    for (; i < end; ++i) {
        const char16_t c = at(i);
        if (c >= u'0' && c <= u'9') {
            anyDigit = true;
            // Zeros are skipped only before the point and before the first nonzero digit, so
            // "0.05" keeps the digits 0, 5 with the point at 0.
            if (count == 0 && c == u'0' && pointPos < 0) {
                continue; // leading zeros of the whole part carry nothing
            }
            if (count == int(sizeof digits))
                return std::nullopt;
            digits[count++] = char(c - u'0');
        } else if ((c == separator || c == u'.') && pointPos < 0) {
            // pointPos counts the kept digits before the point; only the first separator or '.'
            // counts, and a second one ends the digit loop.
            pointPos = count;
        } else {
            break;
        }
    }
    if (!anyDigit)
        return std::nullopt;
    if (pointPos < 0)
        pointPos = count;
    // An exponent moves the point by its value; above 400 the parse fails, which keeps the digit
    // loop below short.
    if (i < end && (at(i) == u'e' || at(i) == u'E')) {
        ++i;
        bool expNegative = false;
        if (i < end && (at(i) == u'-' || at(i) == u'+')) {
            expNegative = at(i) == u'-';
            ++i;
        }
        int exponent = 0;
        bool any = false;
        for (; i < end && at(i) >= u'0' && at(i) <= u'9'; ++i) {
            any = true;
            exponent = exponent * 10 + (at(i) - u'0');
            if (exponent > 400)
                return std::nullopt;
        }
        if (!any)
            return std::nullopt;
        pointPos += expNegative ? -exponent : exponent;
    }
    if (i != end)
        return std::nullopt;
    // Whole part: the digits before pointPos; then three places; the fourth decides the rounding.
    auto digitAt = [&](qsizetype pos) -> int { return pos >= 0 && pos < count ? digits[pos] : 0; };
    Int128 value = 0;
    // Builds the count from position min(0, pointPos) to three places past the point, with zeros
    // outside the kept digits: "5e-2" has digits [5] and pointPos -1, giving 0,5,0 = 50; "2.0005"
    // gives 2000, and its fourth place 5 makes it 2001.
    for (qsizetype pos = std::min<qsizetype>(0, pointPos); pos < pointPos + Decimal::Scale; ++pos) {
        value = value * 10 + digitAt(pos);
        // Stops once the count passes ten times the maximum, so a large exponent cannot overflow
        // the 128 bits.
        if (value > Int128(Decimal::MaxThousandths) * 10)
            return std::nullopt;
    }
    if (digitAt(pointPos + Decimal::Scale) >= 5)
        value += 1;
    if (value > Decimal::MaxThousandths)
        return std::nullopt;
    return std::int64_t(negative ? -value : value);
}

} // namespace

std::optional<Decimal> Decimal::Parse(QStringView text, QChar decimalSeparator)
{
    auto t = ParseThousandths(text, decimalSeparator.unicode());
    return t ? std::optional<Decimal>(Decimal(*t)) : std::nullopt;
}

Decimal Decimal::FromDouble(double value)
{
    if (!std::isfinite(value))
        ThrowOverflow();
    if (std::fabs(value) >= 1e16)
        ThrowOverflow();
    // Fast path: away from a tie the product rounds as the decimal text would.
    const double scaled = value * double(Unit);
    // Only for magnitudes under 10^6: a product whose fraction lies more than 1e-5 from a half
    // rounds as the decimal text would, e.g. 1.2344 gives 1234.4 and so 1234; 2.0005 lands within
    // 1e-5 of 2000.5 and takes the text path.
    if (std::fabs(scaled) < 1e9) {
        const double whole = std::trunc(scaled);
        const double fraction = std::fabs(scaled - whole);
        if (std::fabs(fraction - 0.5) > 1e-5)
            return Decimal(std::int64_t(whole) + (fraction > 0.5 ? (scaled < 0 ? -1 : 1) : 0));
    }
    char buffer[64];
    // Without a precision, to_chars gives the shortest fixed text that reads back as the same
    // double, which the parser then rounds exactly.
    auto result = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed);
    if (result.ec != std::errc())
        ThrowOverflow();
    auto parsed = ParseThousandths(std::string_view(buffer, size_t(result.ptr - buffer)), u'.');
    if (!parsed)
        ThrowOverflow();
    return Decimal(*parsed);
}

bool Decimal::ReadsBackFromDouble() const
{
    try {
        return FromDouble(ToDouble()) == *this;
    } catch (const EDatabaseError &) {
        return false; // the nearest real lies beyond the range
    }
}

QString Decimal::ToString(QChar decimalSeparator) const
{
    int places = Scale;
    std::int64_t t = value_;
    // Strips trailing zero thousandths to choose the places: 12500 becomes 125 with one place, so
    // "12.5"; zero ends with no places, "0".
    while (places > 0 && t % 10 == 0) {
        t /= 10;
        --places;
    }
    return ToFixed(places, decimalSeparator);
}

QString Decimal::ToFixed(int places, QChar decimalSeparator) const
{
    places = std::clamp(places, 0, Scale);
    std::int64_t scaled = std::int64_t(DivRound(value_, Pow10(Scale - places)));
    const bool negative = scaled < 0;
    std::uint64_t magnitude = negative ? std::uint64_t(-scaled) : std::uint64_t(scaled);
    QString digits = QString::number(magnitude);
    if (places > 0) {
        // Pads so one whole digit stays before the point: 5 thousandths at three places turns "5"
        // into "0005" and then "0.005".
        if (digits.size() <= places)
            digits.prepend(QString(places - digits.size() + 1, u'0'));
        digits.insert(digits.size() - places, decimalSeparator);
    }
    if (negative)
        digits.prepend(u'-');
    return digits;
}

Decimal Decimal::Rounded(int places) const
{
    places = std::clamp(places, 0, Scale);
    const std::int64_t factor = Pow10(Scale - places);
    // Checked because rounding up can leave the range: MaxThousandths rounded to 0 places becomes
    // 10^18 thousandths and throws.
    return Decimal(Checked(DivRound(value_, factor) * factor));
}

Decimal Decimal::operator-() const
{
    return Decimal(-value_);
}

Decimal Decimal::operator+(Decimal other) const
{
    return Decimal(Checked(Int128(value_) + other.value_));
}

Decimal Decimal::operator-(Decimal other) const
{
    return Decimal(Checked(Int128(value_) - other.value_));
}

Decimal Decimal::operator*(Decimal other) const
{
    // The product of two thousandth counts is in millionths; dividing by Unit brings it back, e.g.
    // 1.5 × 2.5: 1500 × 2500 = 3,750,000, then 3750, i.e. 3.75.
    return Decimal(Checked(DivRound(Int128(value_) * other.value_, Unit)));
}

QString QuotedFigure(const QString &text)
{
    // A pasted page of digits would run off the message box: its start says which figure it was.
    constexpr qsizetype Shown = 24;
    if (text.size() <= Shown + 8)
        return QStringLiteral("“%1”").arg(text);
    return QStringLiteral("“%1……”（共%2个字符）").arg(text.left(Shown)).arg(text.size());
}

QString RealText(double value)
{
    char buffer[400];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed);
    if (result.ec != std::errc())
        return QString::number(value, 'g', 17);
    return QString::fromLatin1(buffer, result.ptr - buffer);
}

void ThrowTooManyDigits(const QString &valueText, Decimal value)
{
    throw EDatabaseError(QStringLiteral("数值%1的位数太多，保存后会变成%2：数据包把数值存为8字节实数，"
                                        "位数多了就不能原样保存。请减少位数后再保存。")
                             .arg(QuotedFigure(valueText), RealText(value.ToDouble())));
}

void ThrowOutOfRange(const QString &valueText)
{
    throw EDatabaseError(QStringLiteral("数值%1超出范围：数据包的数值最多15位整数和3位小数。请改正后再保存。")
                             .arg(QuotedFigure(valueText)));
}

namespace {

void RegisterConversions()
{
    static std::once_flag once;
    std::call_once(once, [] {
        QMetaType::registerConverter<Decimal, QString>([](const Decimal &d) { return d.ToString(); });
        QMetaType::registerConverter<Decimal, double>([](const Decimal &d) { return d.ToDouble(); });
        // The integer conversion rounds half away from zero to whole units: 2.500 gives 3.
        QMetaType::registerConverter<Decimal, qlonglong>(
            [](const Decimal &d) { return qlonglong(d.Rounded(0).Thousandths() / Decimal::Unit); });
    });
}

} // namespace

QVariant DecimalVariant(Decimal value)
{
    RegisterConversions();
    return QVariant::fromValue(value);
}

std::optional<Decimal> DecimalFromVariant(const QVariant &value)
{
    // Only an exact Decimal metatype counts; a variant holding a double or text gives nothing
    // rather than a conversion.
    if (value.metaType() == QMetaType::fromType<Decimal>())
        return value.value<Decimal>();
    return std::nullopt;
}

} // namespace data
