/*
 * Pins down the comma-text format. ParseCommaText splits at commas, and at blanks or control
 * characters outside quotes; double quotes group text, and two quotes stand for one. MakeCommaText
 * quotes only the items that need it, so parsing gives them back. CommaTextValue finds a
 * Name=value item without regard to case.
 */
#include "platform/text/CommaText.h"

#include <gtest/gtest.h>

namespace {

struct ParseCase
{
    QString text;
    QStringList items;
};

TEST(CommaText, Parses)
{
    // Blanks next to a comma join that comma, so "  a ,  b  " gives two items. Two commas in a row
    // still keep the empty item between them.
    const ParseCase cases[] = {
        {"", {}},
        {"   ", {}},
        {"a,b,c", {"a", "b", "c"}},
        {"a b\tc", {"a", "b", "c"}}, // blanks and controls end items too
        {"  a ,  b  ", {"a", "b"}},
        {"a,,b", {"a", "", "b"}},
        {"a,", {"a", ""}}, // a trailing comma ends one more item
        {",", {"", ""}},
        {"\"a b\",\"c,d\"", {"a b", "c,d"}},
        {"\"say \"\"hi\"\"\"", {"say \"hi\""}},
        {"\"\"", {""}},
        {"\"a\"b,c", {"a", "b", "c"}}, // text after the closing quote is a new item
        {"\"open", {"open"}},          // an unclosed quote runs to the end
        {"Name=Tahoma,Size=9,\"Style=[X][B]\"", {"Name=Tahoma", "Size=9", "Style=[X][B]"}},
        {"中国,\"上 报\"", {"中国", "上 报"}},
    };
    for (const auto &c : cases)
        EXPECT_EQ(text::ParseCommaText(c.text), c.items) << c.text.toStdString();
}

TEST(CommaText, WritesAndReadsBack)
{
    // Each text is exactly what MakeCommaText must produce. An empty list gives "" but a list of
    // one empty item gives "\"\"", so the two stay distinct when parsed.
    const ParseCase cases[] = {
        {"", {}},
        {"\"\"", {""}},
        {"a,b", {"a", "b"}},
        {"a,", {"a", ""}},
        {",a", {"", "a"}},
        {"\"a b\",\"c,d\",\"e\"\"f\"", {"a b", "c,d", "e\"f"}},
        {"\"tab\there\",\"nl\nx\"", {"tab\there", "nl\nx"}},
        {"中国,x=1", {"中国", "x=1"}},
    };
    for (const auto &c : cases) {
        EXPECT_EQ(text::MakeCommaText(c.items), c.text);
        EXPECT_EQ(text::ParseCommaText(text::MakeCommaText(c.items)), c.items) << c.text.toStdString();
    }
}

TEST(CommaText, LooksUpValuesByNameWithoutRegardToCase)
{
    const QStringList items{"UID=sa", "pwd=a=b", "SVR=", "plain"};
    EXPECT_EQ(text::CommaTextValue(items, "uid"), "sa");
    EXPECT_EQ(text::CommaTextValue(items, "PWD"), "a=b"); // first '=' splits
    EXPECT_EQ(text::CommaTextValue(items, "SVR"), "");
    // An item without '=' has no value, even when its whole text equals the name.
    EXPECT_EQ(text::CommaTextValue(items, "plain"), "");
    EXPECT_EQ(text::CommaTextValue(items, "missing"), "");
    // When two items match without regard to case, the first one wins.
    EXPECT_EQ(text::CommaTextValue({"A=1", "a=2"}, "A"), "1");
}

} // namespace
