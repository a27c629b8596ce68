/*
 * Checks that a string built by BuildConnectionString parses back to the same values, that
 * ParseConnectionString reads braces and spaces the way the test's own comment records the driver
 * reading them, and that a value bracing cannot carry is refused without its text appearing in the
 * error.
 */
#include "platform/ado/ConnectionString.h"
#include "platform/data/DataErrors.h"

#include <gtest/gtest.h>

namespace {

TEST(ConnectionString, BracedValuesComeBackIntactAsTheDriverReadsThem)
{
    // The values cover a separator inside a value, closing braces alone and doubled, non-ASCII
    // text, the empty string and surrounding spaces.
    const QString values[] = {QStringLiteral("p;w=d"),
                              QStringLiteral("ab}"),
                              QStringLiteral("}x}}y"),
                              QStringLiteral("用户名"),
                              QString(),
                              QStringLiteral(" lead and trail ")};
    for (const QString &value : values) {
        const QString text = ado::BuildConnectionString({{"UID", "sa"}, {"PWD", value}, {"APP", "x"}});
        const ado::ConnectionItems items = ado::ParseConnectionString(text);
        ASSERT_EQ(items.size(), 3u) << text.toStdString();
        // The key is looked up case-insensitively, so "pwd" finds the item built as "PWD".
        EXPECT_EQ(ado::ConnectionValue(items, "pwd"), value) << text.toStdString();
        EXPECT_EQ(ado::ConnectionValue(items, "APP"), "x");
    }
}

TEST(ConnectionString, ParsesLikeTheDriverDoes)
{
    // The driver's own reading, checked on this machine: "}}" stays two characters, the value ends at
    // the first "}" followed by ";" or the end.
    EXPECT_EQ(ado::ConnectionValue(ado::ParseConnectionString("PWD={p}}w;d=x}"), "PWD"), "p}}w;d=x");
    EXPECT_EQ(ado::ConnectionValue(ado::ParseConnectionString("PWD={ab}}"), "PWD"), "ab}");
    EXPECT_EQ(ado::ConnectionValue(ado::ParseConnectionString("PWD={x};y}"), "PWD"), "x");
    // Spaces around both the key and the value are dropped, so "host" and "data source" match.
    EXPECT_EQ(ado::ConnectionValue(ado::ParseConnectionString("Data Source = host ;UID=sa"), "data source"), "host");
}

TEST(ConnectionString, RefusesAValueThatWouldEndEarlyWithoutShowingIt)
{
    try {
        // A "}" followed by ";" would end a braced value early, so building must throw rather than
        // emit a string that parses differently.
        ado::BuildConnectionString({{"UID", "sa"}, {"PWD", "secret};DATABASE=x"}});
        FAIL() << "accepted";
    } catch (const EDatabaseError &e) {
        EXPECT_TRUE(e.Message().contains("PWD"));
        EXPECT_FALSE(e.Message().contains("secret"));
    }
}

} // namespace
