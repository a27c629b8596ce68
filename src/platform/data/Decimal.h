#pragma once
// A fixed-point number of thousandths. The package keeps money and quantities as decimals with three
// places; holding them as binary doubles would let sums and the three-place comparison keys drift in
// their last bits, so the datasets carry them exactly as a count of thousandths in 64 bits.

#include <QMetaType>
#include <QString>
#include <QStringView>
#include <QVariant>

#include <cstdint>
#include <optional>

namespace data {

class Decimal
{
public:
    static constexpr int Scale = 3;
    static constexpr std::int64_t Unit = 1000;
    // 18 digits of which 3 after the point: the decimal(18,3) of the package.
    static constexpr std::int64_t MaxThousandths = 999'999'999'999'999'999LL;

    constexpr Decimal() = default;
    static constexpr Decimal FromThousandths(std::int64_t t) { return Decimal(t); }
    static Decimal FromInt(std::int64_t whole);
    // Rounds the double's shortest decimal text (what the user typed or the engine stored), half away
    // from zero, so 2.0005 becomes 2.001 although its binary value lies just below.
    static Decimal FromDouble(double value);
    // Exact parse of "[-+]digits[.digits]" with '.' or the given decimal separator; more than three
    // places are rounded half away from zero; blanks around are ignored. Nothing on anything else.
    static std::optional<Decimal> Parse(QStringView text, QChar decimalSeparator = u'.');

    constexpr std::int64_t Thousandths() const { return value_; }
    double ToDouble() const { return double(value_) / double(Unit); }
    // Whether the package's 8-byte real gives this value back unchanged: always with up to 15
    // significant digits, not for every value of the range (999999999999999.999 reads back as 10^15).
    bool ReadsBackFromDouble() const;
    // Shortest text: no trailing zeros, no point for whole numbers ("12.5", "0", "-3.25").
    QString ToString(QChar decimalSeparator = u'.') const;
    // Always the given number of places (0..3), rounded half away from zero.
    QString ToFixed(int places, QChar decimalSeparator = u'.') const;
    // The value rounded half away from zero to the given number of places (0..3).
    Decimal Rounded(int places) const;

    Decimal operator-() const;
    Decimal operator+(Decimal other) const;
    Decimal operator-(Decimal other) const;
    // Product rounded half away from zero to three places.
    Decimal operator*(Decimal other) const;
    Decimal &operator+=(Decimal other) { return *this = *this + other; }
    Decimal &operator-=(Decimal other) { return *this = *this - other; }

    friend constexpr bool operator==(Decimal a, Decimal b) { return a.value_ == b.value_; }
    friend constexpr auto operator<=>(Decimal a, Decimal b) { return a.value_ <=> b.value_; }

private:
    constexpr explicit Decimal(std::int64_t t) : value_(t) {}
    std::int64_t value_ = 0;
};

// A figure as a message quotes it, in Chinese quotation marks; a long one by a short start and its length.
QString QuotedFigure(const QString &text);
// A real in the shortest fixed-point text that reads back as it ("9007199254740.992", "1000000000000000").
QString RealText(double value);
// Raises the message that a value would come back changed from the package's 8-byte real, naming
// what it would become.
[[noreturn]] void ThrowTooManyDigits(const QString &valueText, Decimal value);
// Raises the message that a value lies beyond the range of the package's decimals.
[[noreturn]] void ThrowOutOfRange(const QString &valueText);

// A QVariant holding a Decimal whose conversions to text and double work (QVariant::toString, toDouble).
QVariant DecimalVariant(Decimal value);
// The Decimal inside a variant made by DecimalVariant, when it holds one.
std::optional<Decimal> DecimalFromVariant(const QVariant &value);

} // namespace data

Q_DECLARE_METATYPE(data::Decimal)
