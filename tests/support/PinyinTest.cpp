#include "support/Pinyin.h"
#include "platform/text/AnsiCodePage.h"

#include <gtest/gtest.h>

namespace {

TEST(Pinyin, InitialsOfFirstLevelCharacters)
{
    const std::pair<QString, QString> cases[] = {
        {"中国", "ZG"},
        {"学", "X"}, // D1A7: in the gap the older table left between X and Y
        {"选雪", "XX"},
        {"压", "Y"}, // D1B9, the first Y
        {"啊", "A"}, // B0A1
        {"座", "Z"}, // D7F9, the last of the table
        {"abc123", ""},
        {"", ""},
        {"a中b国1", "ZG"},
        {"亍", ""},               // D8A1: second level, no initial
        {"\u0E01\U0001F600", ""}, // no CP936 code at all
    };
    for (const auto &[text, initials] : cases)
        EXPECT_EQ(support::PinyinInitials(text), initials) << text.toStdString();
}

TEST(Pinyin, GbkExtensionCharactersGetNoLetter)
{
    // B140 shares its lead byte with B-initial characters but is no GB 2312 character.
    const QString extension = text::FromAnsi("\xB1\x40");
    ASSERT_EQ(extension.size(), 1);
    EXPECT_EQ(support::PinyinInitials(extension), "");
}

} // namespace
