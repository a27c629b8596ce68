/*
 * Checks two sets of text helpers in support. StrToHex and HexToStr convert between text and the
 * upper-case hex digits of its CP936 bytes. FontToText and FontFromText write a FontSetting as
 * four comma-separated items (name, size, colour and bracketed style letters) and read it back,
 * returning a given fallback for text they cannot read.
 */
#include "support/HexText.h"
#include "support/FontSetting.h"

#include <gtest/gtest.h>

namespace {

TEST(HexText, EncodesCp936BytesInUpperCase)
{
    const std::pair<QString, QString> cases[] = {
        {"", ""}, {"A", "41"}, {"中国", "D6D0B9FA"}, {"a\u0E01", "613F"}, // a character CP936 lacks is stored as '?'
    };
    for (const auto &[text, hex] : cases) {
        EXPECT_EQ(support::StrToHex(text), hex);
        // The character CP936 lacks is encoded as '?', so decoding 613F does not give the original
        // text back; that case is left out of the round trip.
        if (!text.contains(QChar(0x0E01))) {
            EXPECT_EQ(support::HexToStr(hex), text);
        }
    }
}

// In these cases the result has one character for each complete digit pair. Pairs are decoded from
// the start, and from the first pair that is not hex onward, every position holds a zero
// character: 41zz42 gives A followed by two zeros.
TEST(HexText, DecodesPairsFromTheStartAndStopsAtTheFirstBadPair)
{
    const std::pair<QString, QString> cases[] = {
        {"41", "A"},
        {"414", "A"},         // an odd last digit is ignored
        {"d6d0b9fa", "中国"}, // lower case too
        {"", ""},
        {"4", ""},
        {"4x42", QString(2, QChar(0))}, // nothing decoded: two zero characters
        {"41zz42", QStringLiteral("A") + QString(2, QChar(0))},
    };
    for (const auto &[hex, text] : cases)
        EXPECT_EQ(support::HexToStr(hex), text) << hex.toStdString();
}

TEST(FontText, NineSizeBoldTahomaInWindowTextColour)
{
    support::FontSetting font;
    font.bold = true;
    EXPECT_EQ(support::FontToText(font), "Tahoma,9,-16777208,[X][B]");
    EXPECT_EQ(support::StrToHex(support::FontToText(font)), "5461686F6D612C392C2D31363737373230382C5B585D5B425D");
}

TEST(FontText, RoundTripsAndFallsBackOnAnythingElse)
{
    support::FontSetting font;
    font.name = QStringLiteral("Microsoft YaHei UI");
    font.size = 12;
    font.color = 0x00FF8040;
    font.italic = font.underline = font.strikeOut = true;
    EXPECT_EQ(support::FontToText(font), "\"Microsoft YaHei UI\",12,16744512,[X][I][U][S]");
    // FontFromText applied to FontToText's output gives back an equal setting. The name with
    // blanks is quoted, and the colour 0x00FF8040 is written in decimal as 16744512.
    EXPECT_EQ(support::FontFromText(support::FontToText(font), {}), font);

    support::FontSetting fallback;
    fallback.name = QStringLiteral("Fallback");
    // Fewer or more than four items, or a size or colour that is not a number, all give back the
    // fallback unchanged.
    for (const char *bad : {"", "Tahoma,9,0", "Tahoma,9,0,[X],extra", "Tahoma,nine,0,[X]", "Tahoma,9,red,[X]"})
        EXPECT_EQ(support::FontFromText(QString::fromLatin1(bad), fallback), fallback) << bad;

    // Style letters count anywhere in the style item, in any order.
    const support::FontSetting read = support::FontFromText(QStringLiteral("Arial,10,$FF,[S][B]"), fallback);
    EXPECT_TRUE(read.bold && read.strikeOut && !read.italic);
    // $FF is read as hex, which gives 255.
    EXPECT_EQ(read.color, 255);
}

} // namespace
