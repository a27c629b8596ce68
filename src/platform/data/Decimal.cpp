#include "platform/data/Decimal.h"

#include "platform/data/DataErrors.h"

#include <charconv>
#include <cmath>
#include <mutex>
#include <string>

namespace data {

namespace {

__extension__ typedef __int128 Int128;

[[noreturn]] void ThrowOverflow()
{
    throw EDatabaseError(QStringLiteral("数值超出范围（最多15位整数和3位小数）"));
}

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
    return Decimal(Checked(Int128(whole) * Unit));
}

Decimal Decimal::FromDouble(double value)
{
    if (!std::isfinite(value))
        ThrowOverflow();
    if (std::fabs(value) >= 1e16)
        ThrowOverflow();
    char buffer[64];
    auto result = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed);
    if (result.ec != std::errc())
        ThrowOverflow();
    auto parsed = Parse(QString::fromLatin1(buffer, int(result.ptr - buffer)));
    if (!parsed)
        ThrowOverflow();
    return *parsed;
}

std::optional<Decimal> Decimal::Parse(QStringView text, QChar decimalSeparator)
{
    text = text.trimmed();
    qsizetype i = 0;
    bool negative = false;
    if (i < text.size() && (text[i] == u'-' || text[i] == u'+')) {
        negative = text[i] == u'-';
        ++i;
    }
    std::string digits;
    qsizetype pointPos = -1;
    for (; i < text.size(); ++i) {
        QChar c = text[i];
        if (c >= u'0' && c <= u'9') {
            digits.push_back(char(c.unicode()));
        } else if ((c == decimalSeparator || c == u'.') && pointPos < 0) {
            pointPos = qsizetype(digits.size());
        } else {
            break;
        }
    }
    if (digits.empty())
        return std::nullopt;
    if (pointPos < 0)
        pointPos = qsizetype(digits.size());
    if (i < text.size() && (text[i] == u'e' || text[i] == u'E')) {
        ++i;
        bool expNegative = false;
        if (i < text.size() && (text[i] == u'-' || text[i] == u'+')) {
            expNegative = text[i] == u'-';
            ++i;
        }
        int exponent = 0;
        bool any = false;
        for (; i < text.size() && text[i] >= u'0' && text[i] <= u'9'; ++i) {
            any = true;
            exponent = exponent * 10 + (text[i].unicode() - u'0');
            if (exponent > 400)
                return std::nullopt;
        }
        if (!any)
            return std::nullopt;
        pointPos += expNegative ? -exponent : exponent;
    }
    if (i != text.size())
        return std::nullopt;

    // Whole part: the digits before pointPos; then three places; the fourth decides the rounding.
    Int128 value = 0;
    const qsizetype total = qsizetype(digits.size());
    auto digitAt = [&](qsizetype pos) -> int { return pos >= 0 && pos < total ? digits[size_t(pos)] - '0' : 0; };
    for (qsizetype pos = std::min<qsizetype>(0, pointPos); pos < pointPos + Scale; ++pos) {
        value = value * 10 + digitAt(pos);
        if (value > Int128(MaxThousandths) * 10)
            return std::nullopt;
    }
    if (digitAt(pointPos + Scale) >= 5)
        value += 1;
    if (value > MaxThousandths)
        return std::nullopt;
    return Decimal(std::int64_t(negative ? -value : value));
}

QString Decimal::ToString(QChar decimalSeparator) const
{
    int places = Scale;
    std::int64_t t = m_value;
    while (places > 0 && t % 10 == 0) {
        t /= 10;
        --places;
    }
    return ToFixed(places, decimalSeparator);
}

QString Decimal::ToFixed(int places, QChar decimalSeparator) const
{
    places = std::clamp(places, 0, Scale);
    std::int64_t scaled = std::int64_t(DivRound(m_value, Pow10(Scale - places)));
    const bool negative = scaled < 0;
    std::uint64_t magnitude = negative ? std::uint64_t(-scaled) : std::uint64_t(scaled);
    QString digits = QString::number(magnitude);
    if (places > 0) {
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
    return Decimal(Checked(DivRound(m_value, factor) * factor));
}

Decimal Decimal::operator-() const
{
    return Decimal(-m_value);
}

Decimal Decimal::operator+(Decimal other) const
{
    return Decimal(Checked(Int128(m_value) + other.m_value));
}

Decimal Decimal::operator-(Decimal other) const
{
    return Decimal(Checked(Int128(m_value) - other.m_value));
}

Decimal Decimal::operator*(Decimal other) const
{
    return Decimal(Checked(DivRound(Int128(m_value) * other.m_value, Unit)));
}

namespace {

void RegisterConversions()
{
    static std::once_flag once;
    std::call_once(once, [] {
        QMetaType::registerConverter<Decimal, QString>([](const Decimal &d) { return d.ToString(); });
        QMetaType::registerConverter<Decimal, double>([](const Decimal &d) { return d.ToDouble(); });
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
    if (value.metaType() == QMetaType::fromType<Decimal>())
        return value.value<Decimal>();
    return std::nullopt;
}

} // namespace data
