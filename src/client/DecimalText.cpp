#include "client/DecimalText.h"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <string>

namespace decimaltext {

namespace {

std::string Printf(long double x, int places)
{
    char buffer[64];
    const int n = std::snprintf(buffer, sizeof buffer, "%.*Lf", places, x);
    if (n >= 0 && n < int(sizeof buffer))
        return std::string(buffer, size_t(n));
    std::string big(size_t(n) + 1, '\0');
    std::snprintf(big.data(), big.size(), "%.*Lf", places, x);
    big.resize(size_t(n));
    return big;
}

// x lies exactly half-way between two numbers of `places` decimals exactly when x * 2^(places+1) is
// an odd integer: 2 * 10^places = 2^(places+1) * 5^places, and a binary fraction cannot absorb the 5s.
bool IsTie(long double x, int places)
{
    const long double scaled = std::ldexp(x, places + 1);
    if (!std::isfinite(scaled) || std::floor(scaled) != scaled)
        return false;
    return std::fabs(std::fmod(scaled, 2.0L)) == 1.0L;
}

// Adds one unit in the last place to the magnitude of a printed number ("-9.99" -> "-10.00").
void IncrementMagnitude(std::string &text)
{
    for (size_t i = text.size(); i-- > 0;) {
        char &c = text[i];
        if (c == '.')
            continue;
        if (c < '0' || c > '9') { // the sign: the carry went past the first digit
            text.insert(i + 1, 1, '1');
            return;
        }
        if (c != '9') {
            ++c;
            return;
        }
        c = '0';
    }
    text.insert(0, 1, '1');
}

} // namespace

QString FormatFixed(long double x, int places)
{
    if (places < 0)
        places = 0;
    if (places > 18)
        places = 18;
    if (!IsTie(x, places))
        return QString::fromStdString(Printf(x, places)); // correctly rounded, no tie to break
    // A tie has exactly places+1 decimals, the last one a 5: print it exactly, drop the 5, round up.
    std::string text = Printf(x, places + 1);
    text.pop_back();
    if (!text.empty() && text.back() == '.')
        text.pop_back();
    IncrementMagnitude(text);
    return QString::fromStdString(text);
}

std::optional<qint64> DecimalKey(double value)
{
    if (!std::isfinite(value))
        return std::nullopt;
    std::string digits = FormatFixed(value, 3).toStdString();
    digits.erase(digits.find('.'), 1);
    qint64 key = 0;
    const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), key);
    if (error != std::errc() || end != digits.data() + digits.size())
        return std::nullopt;
    return key;
}

} // namespace decimaltext
