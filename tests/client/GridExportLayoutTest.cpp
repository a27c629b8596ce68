// Layout of an exported grid's titles and tree paths: title levels, merges only under the same
// upper title or tree node, and no two areas ever overlapping.
#include "client/GridExportLayout.h"

#include <gtest/gtest.h>

#include <QRandomGenerator>

#include <functional>
#include <ostream>
#include <set>

namespace client {

void PrintTo(const SheetArea &a, std::ostream *os)
{
    *os << "{r" << a.row << " c" << a.col << " " << a.rows << "x" << a.cols << " \"" << a.text.toStdString() << "\"}";
}

} // namespace client

namespace {

using client::SheetArea;

QStringList L(std::initializer_list<const char *> items)
{
    QStringList out;
    for (const char *i : items)
        out << QString::fromUtf8(i);
    return out;
}

SheetArea A(int row, int col, int rows, int cols, const char *text)
{
    return {row, col, rows, cols, QString::fromUtf8(text)};
}

// Every cell of the block is covered by exactly one area.
void ExpectTiled(const std::vector<SheetArea> &areas, int rows, int cols)
{
    std::vector<int> cover(size_t(rows * cols), 0);
    for (const SheetArea &a : areas) {
        ASSERT_GE(a.row, 0);
        ASSERT_GE(a.col, 0);
        ASSERT_LE(a.row + a.rows, rows);
        ASSERT_LE(a.col + a.cols, cols);
        for (int r = a.row; r < a.row + a.rows; ++r)
            for (int c = a.col; c < a.col + a.cols; ++c)
                ++cover[size_t(r * cols + c)];
    }
    for (int r = 0; r < rows; ++r)
        for (int c = 0; c < cols; ++c)
            EXPECT_EQ(cover[size_t(r * cols + c)], 1) << "cell " << r << "," << c;
}

TEST(LayoutHeader, WorkedExampleOfTheProductsForm)
{
    const client::HeaderLayout h =
        client::LayoutHeader({L({"产品名称"}), L({"上年库存", "数量", "台/套"}), L({"上年库存", "价值", "万元"})});
    EXPECT_EQ(h.levels, 3);
    const std::vector<SheetArea> expected = {A(0, 0, 3, 1, "产品名称"), A(0, 1, 1, 2, "上年库存"),
                                             A(1, 1, 1, 1, "数量"),     A(1, 2, 1, 1, "价值"),
                                             A(2, 1, 1, 1, "台/套"),    A(2, 2, 1, 1, "万元")};
    EXPECT_EQ(h.areas, expected);
}

TEST(LayoutHeader, ShortCaptionsKeepTheirTopAndBottom)
{
    // A two-level caption in a three-level header: its last level goes to the bottom row, its
    // first spans the two rows above.
    const client::HeaderLayout h =
        client::LayoutHeader({L({"CustCode"}), L({"本年生产", "台/套"}), L({"a", "b", "c"})});
    const std::vector<SheetArea> expected = {A(0, 0, 3, 1, "CustCode"), A(0, 1, 2, 1, "本年生产"), A(0, 2, 1, 1, "a"),
                                             A(1, 2, 1, 1, "b"),        A(2, 1, 1, 1, "台/套"),    A(2, 2, 1, 1, "c")};
    EXPECT_EQ(h.areas, expected);
    ExpectTiled(h.areas, 3, 3);
}

TEST(LayoutHeader, MergesOnlyUnderTheSameUpperTitle)
{
    // "数量" under two different groups, and "台/套" repeated under different parents: only the
    // equal groups themselves merge; equal texts ignore case.
    const client::HeaderLayout h = client::LayoutHeader(
        {L({"上年库存", "数量", "台/套"}), L({"本年生产", "数量", "台/套"}), L({"本年生产", "价值", "万元"}),
         L({"本年生产", "价值", "万元"}), L({"Total"}), L({"TOTAL"})});
    const std::vector<SheetArea> expected = {
        A(0, 0, 1, 1, "上年库存"), A(0, 1, 1, 3, "本年生产"), A(0, 4, 3, 2, "Total"),
        A(1, 0, 1, 1, "数量"),     A(1, 1, 1, 1, "数量"),     A(1, 2, 1, 2, "价值"),
        A(2, 0, 1, 1, "台/套"),    A(2, 1, 1, 1, "台/套"),    A(2, 2, 1, 2, "万元")};
    EXPECT_EQ(h.areas, expected);
    ExpectTiled(h.areas, 3, 6);
}

TEST(LayoutHeader, EqualTitlesOfDifferentHeight)
{
    // "a" would span two rows over column 0 but one over column 1: it takes one row over both
    // and "x" reaches up under it.
    client::HeaderLayout h = client::LayoutHeader({L({"a", "x"}), L({"a", "b", "c"})});
    std::vector<SheetArea> expected = {A(0, 0, 1, 2, "a"), A(1, 0, 2, 1, "x"), A(1, 1, 1, 1, "b"), A(2, 1, 1, 1, "c")};
    EXPECT_EQ(h.areas, expected);
    ExpectTiled(h.areas, 3, 2);
    // A one-level "a" has nothing to fill the rows below it: the two stay apart, never overlapping.
    h = client::LayoutHeader({L({"a"}), L({"a", "b", "c"})});
    expected = {A(0, 0, 3, 1, "a"), A(0, 1, 1, 1, "a"), A(1, 1, 1, 1, "b"), A(2, 1, 1, 1, "c")};
    EXPECT_EQ(h.areas, expected);
    ExpectTiled(h.areas, 3, 2);
}

TEST(LayoutHeader, OneCategoryTitleOverItemsOfTwoToFourLevels)
{
    // The 新产品研发 items: one category title over all eight columns; each group below it once
    // over its neighbours; the two-level 备注 reaches from under the title to the bottom.
    const client::HeaderLayout h = client::LayoutHeader({
        L({"新产品研发", "产品信息", "产品名称"}),
        L({"新产品研发", "市场与认证", "预计年产量"}),
        L({"新产品研发", "市场与认证", "出口市场", "主要出口国家"}),
        L({"新产品研发", "产品信息", "主要技术参数"}),
        L({"新产品研发", "市场与认证", "CE 认证情况"}),
        L({"新产品研发", "市场与认证", "出口市场", "预计出口额"}),
        L({"新产品研发", "备注"}),
        L({"新产品研发", "产品信息", "研发投入"}),
    });
    EXPECT_EQ(h.levels, 4);
    // A group title alone keeps its reach and the item stays in the bottom row; a group shared
    // by neighbours takes one row and their items reach up under it.
    const std::vector<SheetArea> expected = {
        A(0, 0, 1, 8, "新产品研发"),   A(1, 0, 2, 1, "产品信息"),     A(1, 1, 1, 2, "市场与认证"),
        A(1, 3, 2, 1, "产品信息"),     A(1, 4, 1, 2, "市场与认证"),   A(1, 6, 3, 1, "备注"),
        A(1, 7, 2, 1, "产品信息"),     A(2, 1, 2, 1, "预计年产量"),   A(2, 2, 1, 1, "出口市场"),
        A(2, 4, 2, 1, "CE 认证情况"),  A(2, 5, 1, 1, "出口市场"),     A(3, 0, 1, 1, "产品名称"),
        A(3, 2, 1, 1, "主要出口国家"), A(3, 3, 1, 1, "主要技术参数"), A(3, 5, 1, 1, "预计出口额"),
        A(3, 7, 1, 1, "研发投入")};
    EXPECT_EQ(h.areas, expected);
    ExpectTiled(h.areas, 4, 8);
}

TEST(LayoutHeader, EmptyLevelsBecomeEmptyCells)
{
    const client::HeaderLayout h = client::LayoutHeader({L({}), L({"", "b"}), L({"a", "", "c"})}, 3);
    EXPECT_EQ(h.levels, 3);
    const std::vector<SheetArea> expected = {A(0, 0, 3, 1, ""), A(0, 1, 1, 1, ""), A(0, 2, 2, 1, "a"),
                                             A(1, 1, 2, 1, "b"), A(2, 2, 1, 1, "c")};
    EXPECT_EQ(h.areas, expected);
    ExpectTiled(h.areas, 3, 3);
}

client::PathRow P(std::initializer_list<std::pair<const char *, const char *>> parts)
{
    client::PathRow row;
    for (const auto &[key, text] : parts)
        row.push_back({QString::fromLatin1(key), QString::fromUtf8(text)});
    return row;
}

TEST(LayoutPaths, WorkedExampleAndShortPaths)
{
    // Category A with leaves P and Q; category B with a sub-category C holding R, and a leaf S
    // directly under B.
    const client::PathLayout p =
        client::LayoutPaths({P({{"1", "A"}, {"2", "P"}}), P({{"1", "A"}, {"3", "Q"}}),
                             P({{"4", "B"}, {"5", "C"}, {"6", "R"}}), P({{"4", "B"}, {"7", "S"}})});
    EXPECT_EQ(p.depth, 3);
    const std::vector<SheetArea> expected = {A(0, 0, 2, 1, "A"), A(2, 0, 2, 1, "B"), A(0, 1, 1, 2, "P"),
                                             A(1, 1, 1, 2, "Q"), A(2, 1, 1, 1, "C"), A(3, 1, 1, 2, "S"),
                                             A(2, 2, 1, 1, "R")};
    EXPECT_EQ(p.areas, expected);
    ExpectTiled(p.areas, 4, 3);
}

TEST(LayoutPaths, EqualNamesMergeOnlyForTheSameNode)
{
    // Two different nodes named "其他" under different categories, and equal leaf names: none
    // of them share a cell.
    const client::PathLayout p =
        client::LayoutPaths({P({{"1", "A"}, {"2", "其他"}, {"3", "X"}}), P({{"4", "B"}, {"5", "其他"}, {"6", "X"}}),
                             P({{"4", "B"}, {"5", "其他"}, {"7", "X"}})});
    const std::vector<SheetArea> expected = {A(0, 0, 1, 1, "A"),    A(1, 0, 2, 1, "B"), A(0, 1, 1, 1, "其他"),
                                             A(1, 1, 2, 1, "其他"), A(0, 2, 1, 1, "X"), A(1, 2, 1, 1, "X"),
                                             A(2, 2, 1, 1, "X")};
    EXPECT_EQ(p.areas, expected);
}

TEST(LayoutPaths, EmptyRowsAndNoRows)
{
    EXPECT_EQ(client::LayoutPaths({}).depth, 0);
    const client::PathLayout p = client::LayoutPaths({P({}), P({{"1", "A"}, {"2", ""}})});
    const std::vector<SheetArea> expected = {A(0, 0, 1, 2, ""), A(1, 0, 1, 1, "A"), A(1, 1, 1, 1, "")};
    EXPECT_EQ(p.areas, expected);
    ExpectTiled(p.areas, 2, 2);
}

// Random trees of mixed depth, walked depth first as the export walks them: every path cell is
// covered once, and a node's cell spans exactly the rows of the records below it.
TEST(LayoutPaths, RandomTreesTileThePathColumns)
{
    QRandomGenerator rng(20240611);
    for (int round = 0; round < 200; ++round) {
        std::vector<client::PathRow> rows;
        int nextKey = 0;
        std::function<void(client::PathRow, int)> grow = [&](client::PathRow prefix, int depth) {
            const int children = depth >= 4 ? 0 : rng.bounded(0, 4);
            if (children == 0 && !prefix.empty()) {
                rows.push_back(prefix);
                return;
            }
            for (int i = 0; i < children; ++i) {
                client::PathRow row = prefix;
                // Few distinct names, so equal names under different parents are common.
                row.push_back({QString::number(nextKey++), QString::number(rng.bounded(0, 3))});
                grow(row, depth + 1);
            }
        };
        grow({}, 0);
        const client::PathLayout p = client::LayoutPaths(rows);
        ExpectTiled(p.areas, int(rows.size()), p.depth);
        for (const SheetArea &a : p.areas) {
            if (a.rows == 1)
                continue;
            const QString key = rows[size_t(a.row)][size_t(a.col)].key;
            for (int r = a.row; r < a.row + a.rows; ++r)
                EXPECT_EQ(rows[size_t(r)][size_t(a.col)].key, key);
        }
        if (HasFailure())
            return;
    }
}

} // namespace
