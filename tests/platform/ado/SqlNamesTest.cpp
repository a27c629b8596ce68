/*
 * Checks the SQL name helpers: InBrackets doubles only "]", InLiteral doubles only "'", and
 * BareName returns a regular identifier unchanged but throws EDatabaseError for anything else.
 */
#include "platform/ado/SqlNames.h"
#include "platform/data/DataErrors.h"

#include <gtest/gtest.h>

namespace {

TEST(SqlNames, EscapesEachPlaceByItsOwnRule)
{
    EXPECT_EQ(ado::InBrackets("ZELM"), "ZELM");
    EXPECT_EQ(ado::InBrackets("a]b"), "a]]b");
    EXPECT_EQ(ado::InLiteral("ZELM"), "ZELM");
    EXPECT_EQ(ado::InLiteral("O'Brien's"), "O''Brien''s");
    EXPECT_EQ(ado::InBrackets("x'y"), "x'y");
    EXPECT_EQ(ado::InLiteral("x]y"), "x]y");
}

TEST(SqlNames, BareNamesMustBeRegularIdentifiers)
{
    // A leading letter, non-ASCII included, or an underscore may be followed by letters, digits,
    // "@", "#" and "$"; a leading digit, the empty name, spaces, ";", "]", quotes and "-" are
    // refused.
    struct Case
    {
        const char *name;
        bool ok;
    } cases[] = {{"ZELM", true}, {"_db@1#$", true},         {"数据库", true}, {"1db", false}, {"", false},
                 {"a b", false}, {"x;DROP TABLE t", false}, {"a]b", false},   {"a'b", false}, {"a-b", false}};
    for (const Case &c : cases) {
        EXPECT_EQ(ado::IsRegularIdentifier(QString::fromUtf8(c.name)), c.ok) << c.name;
        if (c.ok)
            EXPECT_EQ(ado::BareName(QString::fromUtf8(c.name)), QString::fromUtf8(c.name));
        else
            EXPECT_THROW(ado::BareName(QString::fromUtf8(c.name)), EDatabaseError) << c.name;
    }
}

} // namespace
