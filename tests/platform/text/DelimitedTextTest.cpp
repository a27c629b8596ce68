// A string list as one delimited line, and the title levels of a multi-level caption.
#include "platform/text/DelimitedText.h"

#include <gtest/gtest.h>

namespace {

QStringList L(std::initializer_list<const char *> items)
{
    QStringList out;
    for (const char *i : items)
        out << QString::fromUtf8(i);
    return out;
}

TEST(DelimitedTextTest, ReadsWhatItWritesAndBlanksSeparateOutsideQuotes)
{
    const QStringList items{QStringLiteral("a"), QStringLiteral("b c"), QString(), QStringLiteral("q\"q"),
                            QStringLiteral("x|y")};
    const QString line = text::MakeDelimitedText(items, u'|');
    EXPECT_EQ(line, QStringLiteral("a|\"b c\"||\"q\"\"q\"|\"x|y\""));
    EXPECT_EQ(text::ParseDelimitedText(line, u'|'), items);
    EXPECT_EQ(text::ParseDelimitedText(QStringLiteral(" a b|c| "), u'|'),
              (QStringList{QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c")}));
    EXPECT_EQ(text::ParseDelimitedText(QStringLiteral("a|"), u'|'), (QStringList{QStringLiteral("a"), QString()}));
    EXPECT_EQ(text::MakeDelimitedText({QString()}, u'|'), QStringLiteral("\"\""));
}

TEST(DelimitedTextTest, ControlCharactersAndNulSeparateLikeBlanks)
{
    // A NUL read from a stored name must not stall the reader.
    const QString withNul = QStringLiteral("a") + QChar(0) + QStringLiteral("b|c");
    EXPECT_EQ(text::ParseDelimitedText(withNul, u'|'), L({"a", "b", "c"}));
    EXPECT_EQ(text::ParseDelimitedText(QStringLiteral("\ta\n|\rb"), u'|'), L({"a", "b"}));
}

TEST(SplitTitleLevels, SplitsAtBarsOnlyAndUnquotes)
{
    struct Case
    {
        const char *caption;
        QStringList levels;
    } cases[] = {
        {"", {}},
        {"   ", {}},
        {"产品名称", L({"产品名称"})},
        {"上年库存|数量|台/套", L({"上年库存", "数量", "台/套"})},
        {" 上年库存 | 数量 ", L({"上年库存", "数量"})},
        {"a|", L({"a", ""})},
        {"|a", L({"", "a"})},
        {"a||b", L({"a", "", "b"})},
        // A blank inside a level does not start a new level, as the grid shows it.
        {"本年 内销|数量", L({"本年 内销", "数量"})},
        // Status titles quote a level that holds a blank; two quotes stand for one.
        {"类别|\"子 项\"|项目", L({"类别", "子 项", "项目"})},
        {"\"a|b\"|\"say \"\"hi\"\"\"", L({"a|b", "say \"hi\""})},
        {"\"unclosed|x", L({"unclosed|x"})},
    };
    for (const Case &c : cases)
        EXPECT_EQ(text::SplitTitleLevels(QString::fromUtf8(c.caption)), c.levels) << c.caption;
}

} // namespace
