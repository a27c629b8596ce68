// The grid's text search: matchings with case and format, directions, tree ranges with
// collapsed nodes, and the search box going through it.
#include "common/ProductTreeFixture.h"

#include "platform/gridpack/TBaseDBGridEh.h"

#include <gtest/gtest.h>

namespace {

class LocateTextTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        grid.SetDataSource(&data.ds);
        for (const char *name : {"ProductName", "SalesCount", "SalesValue"}) {
            TColumnEh *c = grid.Columns().Add();
            c->FieldName = QString::fromLatin1(name);
        }
        grid.Columns()[1]->DisplayFormat = QStringLiteral("#,##0.000");
        data.table.Open();
    }

    QString Current() const { return data.table.FieldByName(QStringLiteral("ProductName"))->AsString(); }

    bool Locate(const char *field, const char *text, TLocateTextOptionsEh options,
                TLocateTextDirectionEh direction = ltdAllEh, TLocateTextMatchingEh matching = ltmAnyPartEh,
                TLocateTextTreeFindRangeEh range = lttInAllNodesEh)
    {
        return grid.LocateText(&grid, QString::fromLatin1(field), QString::fromUtf8(text), options, direction, matching,
                               range, 0);
    }

    ProductTree data{ProductTree::Sample()};
    TBaseDBGridEh grid;
};

} // namespace

TEST_F(LocateTextTest, MatchingCaseAndFormat)
{
    struct Case
    {
        const char *field;
        const char *text;
        TLocateTextMatchingEh matching;
        TLocateTextOptionsEh options;
        const char *found; // nullptr: no hit
    };
    const TLocateTextOptionsEh ci{ltoCaseInsensitiveEh};
    const std::vector<Case> cases = {
        {"ProductName", "弧焊", ltmAnyPartEh, ci, "弧焊机"},
        {"ProductName", "弧焊", ltmWholeEh, ci, nullptr},
        {"ProductName", "埋弧焊机", ltmWholeEh, ci, "埋弧焊机"},
        {"ProductName", "手工", ltmFromBegingEh, ci, "手工弧焊机"},
        {"ProductName", "焊机", ltmFromBegingEh, ci, nullptr},
        // The field's own text, or the text the column shows.
        {"SalesCount", "2.25", ltmWholeEh, ci, "埋弧焊机"},
        {"SalesCount", "2.250", ltmWholeEh, ci, nullptr},
        {"SalesCount", "2.250", ltmWholeEh, {ltoCaseInsensitiveEh, ltoMatchFormatEh}, "埋弧焊机"},
        {"SalesCount", "10.000", ltmFromBegingEh, {ltoMatchFormatEh}, "手工弧焊机"},
        {"", "等离子", ltmAnyPartEh, {ltoAllFieldsEh}, "等离子切割机"},
        {"", "0.125", ltmWholeEh, {ltoAllFieldsEh}, "埋弧焊机"},
    };
    for (const Case &c : cases) {
        data.table.First();
        const bool hit = Locate(c.field, c.text, c.options, ltdAllEh, c.matching);
        EXPECT_EQ(hit, c.found != nullptr) << c.field << " " << c.text;
        EXPECT_EQ(Current(), QString::fromUtf8(c.found ? c.found : "电焊机")) << c.text;
    }
    // Case: the names here have no letters, so a Latin text in a table of its own.
    data.table.First();
    data.table.Edit();
    data.table.FieldByName(QStringLiteral("ProductName"))->SetAsString(QStringLiteral("Welder"));
    data.table.Post();
    data.table.Last();
    EXPECT_FALSE(Locate("ProductName", "welder", {}, ltdAllEh, ltmWholeEh));
    EXPECT_TRUE(Locate("ProductName", "welder", {ltoCaseInsensitiveEh}, ltdAllEh, ltmWholeEh));
    EXPECT_EQ(Current(), QStringLiteral("Welder"));
}

TEST_F(LocateTextTest, DirectionsStartBesideTheCurrentRecord)
{
    const TLocateTextOptionsEh ci{ltoCaseInsensitiveEh};
    data.table.SetRecNo(3); // 手工弧焊机
    EXPECT_TRUE(Locate("ProductName", "焊机", ci, ltdDownEh));
    EXPECT_EQ(Current(), QStringLiteral("埋弧焊机"));
    EXPECT_FALSE(Locate("ProductName", "焊机", ci, ltdDownEh)); // none further down
    EXPECT_EQ(Current(), QStringLiteral("埋弧焊机"));
    EXPECT_TRUE(Locate("ProductName", "焊机", ci, ltdUpEh));
    EXPECT_EQ(Current(), QStringLiteral("手工弧焊机"));
    EXPECT_TRUE(Locate("ProductName", "焊机", ci, ltdAllEh)); // from the first record
    EXPECT_EQ(Current(), QStringLiteral("电焊机"));
}

TEST_F(LocateTextTest, TreeRangesAndCollapsedNodes)
{
    const TLocateTextOptionsEh ci{ltoCaseInsensitiveEh};
    GridDataLinkEh *link = grid.DataLink();
    link->SetExpanded(4, false); // 切割机 folded
    ASSERT_EQ(grid.RowCount(), 5);
    data.table.First();
    EXPECT_FALSE(Locate("ProductName", "等离子", ci, ltdAllEh, ltmAnyPartEh, lttInExpandedNodesEh));
    EXPECT_TRUE(Locate("ProductName", "等离子", ci, ltdAllEh, ltmAnyPartEh, lttInAllNodesEh));
    EXPECT_EQ(Current(), QStringLiteral("等离子切割机")); // its node was unfolded
    EXPECT_EQ(grid.RowCount(), 6);

    // The current level: siblings only; the current node: itself and what lies below it.
    data.table.SetRecNo(3); // 手工弧焊机, level 2 under 弧焊机
    EXPECT_FALSE(Locate("ProductName", "切割", ci, ltdAllEh, ltmAnyPartEh, lttInCurrentLevelEh));
    EXPECT_TRUE(Locate("ProductName", "埋弧", ci, ltdAllEh, ltmAnyPartEh, lttInCurrentLevelEh));
    data.table.First(); // 电焊机
    EXPECT_TRUE(Locate("ProductName", "埋弧", ci, ltdDownEh, ltmAnyPartEh, lttInCurrentNodeEh));
    data.table.First();
    EXPECT_FALSE(Locate("ProductName", "切割", ci, ltdAllEh, ltmAnyPartEh, lttInCurrentNodeEh));
}

TEST_F(LocateTextTest, SearchBoxGoesRoundTheEnds)
{
    grid.SearchPanel.Enabled = true;
    grid.ApplyPanels();
    data.table.SetRecNo(5);
    grid.SetSearchText(QStringLiteral("焊")); // 切割机 holds none: round the end
    EXPECT_EQ(Current(), QStringLiteral("电焊机"));
    EXPECT_TRUE(grid.FindNext(false)); // round the start to the last match
    EXPECT_EQ(Current(), QStringLiteral("埋弧焊机"));
    EXPECT_TRUE(grid.FindNext(true));
    EXPECT_EQ(Current(), QStringLiteral("电焊机"));
    EXPECT_TRUE(grid.FindNext(true));
    EXPECT_EQ(Current(), QStringLiteral("弧焊机"));
}
