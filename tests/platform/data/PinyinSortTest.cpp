// A memory table's local sort orders Chinese texts as a Chinese-locale desktop does (pinyin),
// while numbers keep their numeric order and Nulls stay first.
#include "MemTableFixture.h"

#include <gtest/gtest.h>

namespace {

std::unique_ptr<TMemTableEh> Duties()
{
    auto t = MakeTable({{10, QStringLiteral("总经理"), "3"},
                        {9, QStringLiteral("副总经理"), "20"},
                        {100, QStringLiteral("办公室主任"), "100"},
                        {2, QStringLiteral("财务"), nullptr}});
    // One record without a name: a Null sorts before every text.
    t->Append();
    t->FieldByName(QStringLiteral("Code"))->SetAsInteger(1);
    t->Post();
    t->First();
    return t;
}

} // namespace

TEST(PinyinSort, ChineseTextsInPinyinOrderNumbersAndNullsAsBefore)
{
    auto t = Duties();
    // Code points give 副 (526F) < 办 (529E) < 总 (603B) < 财 (8D22); pinyin gives ban, cai, fu, zong.
    t->SetSortOrder(QStringLiteral("Name"));
    EXPECT_EQ(Column(*t, 1), QStringList({"", "办公室主任", "财务", "副总经理", "总经理"}));
    t->SetSortOrder(QStringLiteral("Name DESC"));
    EXPECT_EQ(Column(*t, 1), QStringList({"总经理", "副总经理", "财务", "办公室主任", ""}));
    // Integers and decimals compare as numbers, not as their texts.
    t->SetSortOrder(QStringLiteral("Code"));
    EXPECT_EQ(Column(*t, 0), QStringList({"1", "2", "9", "10", "100"}));
    // Both Null values tie and keep the order of the sort before.
    t->SetSortOrder(QStringLiteral("Value"));
    EXPECT_EQ(Column(*t, 1), QStringList({"", "财务", "总经理", "副总经理", "办公室主任"}));
}
