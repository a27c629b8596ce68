#include "support/Pinyin.h"

#include "platform/text/AnsiCodePage.h"

namespace support {
namespace {

struct InitialRange
{
    char letter;
    unsigned from;
    unsigned to;
};

// X ends at D1B8, right before Y: the older table stopped at D188 and left
// common characters such as 学, 选 and 雪 without an initial.
constexpr InitialRange kRanges[] = {
    {'A', 0xB0A1, 0xB0C4}, {'B', 0xB0C5, 0xB2C0}, {'C', 0xB2C1, 0xB4ED}, {'D', 0xB4EE, 0xB6E9}, {'E', 0xB6EA, 0xB7A1},
    {'F', 0xB7A2, 0xB8C0}, {'G', 0xB8C1, 0xB9FD}, {'H', 0xB9FE, 0xBBF6}, {'J', 0xBBF7, 0xBFA5}, {'K', 0xBFA6, 0xC0AB},
    {'L', 0xC0AC, 0xC2E7}, {'M', 0xC2E8, 0xC4C2}, {'N', 0xC4C3, 0xC5B5}, {'O', 0xC5B6, 0xC5BD}, {'P', 0xC5BE, 0xC6D9},
    {'Q', 0xC6DA, 0xC8BA}, {'R', 0xC8BB, 0xC8F5}, {'S', 0xC8F6, 0xCBF9}, {'T', 0xCBFA, 0xCDD9}, {'W', 0xCDDA, 0xCEF3},
    {'X', 0xCEF4, 0xD1B8}, {'Y', 0xD1B9, 0xD4D0}, {'Z', 0xD4D1, 0xD7F9},
};

} // namespace

QString PinyinInitials(const QString &text)
{
    QString result;
    for (QChar c : text) {
        const QByteArray bytes = text::ToAnsi(QStringView(&c, 1));
        if (bytes.size() != 2)
            continue;
        const unsigned lead = static_cast<unsigned char>(bytes[0]);
        const unsigned trail = static_cast<unsigned char>(bytes[1]);
        // GB 2312 trail bytes start at A1; a lower one is a GBK extension
        // character that merely shares the lead byte and has no place in the order.
        if (trail < 0xA1)
            continue;
        const unsigned code = lead * 256 + trail;
        for (const InitialRange &r : kRanges) {
            if (code >= r.from && code <= r.to) {
                result += QLatin1Char(r.letter);
                break;
            }
        }
    }
    return result;
}

} // namespace support
