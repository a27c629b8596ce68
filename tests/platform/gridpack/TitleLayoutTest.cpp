// Multi-level titles: which cells merge, which reach down, and the layout file.
#include "platform/gridpack/GridLayoutIniEh.h"
#include "platform/gridpack/TitleLayoutEh.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

using gridpack::LayoutTitles;
using gridpack::TitleCell;

namespace {

// Builds a compact signature of one cell: text, column span, row span, and a trailing "*" for a
// leaf. For example, a heading over columns 1 and 2 on row 0 that is not a leaf gives
// "上年库存:c1-2:r0-0".
QString Describe(const TitleCell &c)
{
    return QStringLiteral("%1:c%2-%3:r%4-%5%6")
        .arg(c.text)
        .arg(c.firstCol)
        .arg(c.lastCol)
        .arg(c.firstRow)
        .arg(c.lastRow)
        .arg(c.leaf ? QStringLiteral("*") : QString());
}

// Keeps the order of l.cells. Comparing whole lists therefore also fixes the order the layout
// emits: by first row, then by first column, as the expected lists below show.
QStringList DescribeAll(const gridpack::TitleLayout &l)
{
    QStringList out;
    for (const TitleCell &c : l.cells)
        out << Describe(c);
    return out;
}

} // namespace

TEST(TitleLayout, ProductTitlesMergeTheirCommonHeadings)
{
    // With true, each caption splits into levels at '|'. "产品名称" has one level in a three-level
    // header, so it reaches from row 0 to row 2 and is itself the leaf.
    const auto l = LayoutTitles({QStringLiteral("产品名称"), QStringLiteral("上年库存|数量|台/套"),
                                 QStringLiteral("上年库存|价值|万元"), QStringLiteral("本年生产|数量|台/套")},
                                true);
    // The deepest caption has three parts, so the header has three rows.
    EXPECT_EQ(l.rows, 3);
    // Columns 1 and 2 share "上年库存" side by side and merge into c1-2. Column 3's "数量" stays apart
    // from column 1's because its heading above differs. Only the last part of each caption is a
    // leaf.
    EXPECT_EQ(DescribeAll(l), (QStringList{
                                  QStringLiteral("产品名称:c0-0:r0-2*"),
                                  QStringLiteral("上年库存:c1-2:r0-0"),
                                  QStringLiteral("本年生产:c3-3:r0-0"),
                                  QStringLiteral("数量:c1-1:r1-1"),
                                  QStringLiteral("价值:c2-2:r1-1"),
                                  QStringLiteral("数量:c3-3:r1-1"),
                                  QStringLiteral("台/套:c1-1:r2-2*"),
                                  QStringLiteral("万元:c2-2:r2-2*"),
                                  QStringLiteral("台/套:c3-3:r2-2*"),
                              }));
}

TEST(TitleLayout, ShorterCaptionReachesDownAndLeavesNeverMerge)
{
    // A two-part caption in a three-level header: its leaf spans rows 1-2. Equal middle parts of
    // columns whose first parts differ do not merge; equal leaves side by side stay apart.
    const auto l = LayoutTitles({QStringLiteral("A|x"), QStringLiteral("A|y|z"), QStringLiteral("B|y|z"),
                                 QStringLiteral("C"), QStringLiteral("C")},
                                true);
    // "A" merges across c0-1 even though its two columns have different depths. Merging depends on
    // equal text at the same row in neighbouring columns, not on equal caption length.
    EXPECT_EQ(DescribeAll(l), (QStringList{
                                  QStringLiteral("A:c0-1:r0-0"),
                                  QStringLiteral("B:c2-2:r0-0"),
                                  QStringLiteral("C:c3-3:r0-2*"),
                                  QStringLiteral("C:c4-4:r0-2*"),
                                  QStringLiteral("x:c0-0:r1-2*"),
                                  QStringLiteral("y:c1-1:r1-1"),
                                  QStringLiteral("y:c2-2:r1-1"),
                                  QStringLiteral("z:c1-1:r2-2*"),
                                  QStringLiteral("z:c2-2:r2-2*"),
                              }));
}

TEST(TitleLayout, WithoutMultiTitleTheBarIsText)
{
    // With false, the bar is plain text: one cell, one row, the caption unchanged.
    const auto l = LayoutTitles({QStringLiteral("a|b")}, false);
    ASSERT_EQ(l.cells.size(), 1);
    EXPECT_EQ(l.rows, 1);
    EXPECT_EQ(l.cells[0].text, QStringLiteral("a|b"));
}

// Two grids are written to one file under the sections "GridA" and "GridB". Reading GridA
// afterwards shows the second write left the first section intact. Each column triple here is
// field name, width and visibility, as the read-back checks confirm.
TEST(GridLayoutFile, RoundTripKeepsOtherSections)
{
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("LAYOUT"));
    gridpack::GridLayout a;
    a.rowHeight = 33;
    a.columns = {{QStringLiteral("ProductName"), 300, true}, {QStringLiteral("SalesCount"), 81, false}};
    ASSERT_TRUE(gridpack::WriteGridLayout(file, QStringLiteral("GridA"), a, true));
    gridpack::GridLayout b;
    b.rowHeight = 20;
    ASSERT_TRUE(gridpack::WriteGridLayout(file, QStringLiteral("GridB"), b, true));

    gridpack::GridLayout back;
    ASSERT_TRUE(gridpack::ReadGridLayout(file, QStringLiteral("GridA"), back));
    EXPECT_EQ(back.rowHeight, 33);
    ASSERT_EQ(back.columns.size(), 2);
    EXPECT_EQ(back.columns[1].fieldName, QStringLiteral("SalesCount"));
    EXPECT_EQ(back.columns[1].width, 81);
    EXPECT_FALSE(back.columns[1].visible);
    // Reading returns false both for a section the file lacks and for a file that does not exist.
    EXPECT_FALSE(gridpack::ReadGridLayout(file, QStringLiteral("Missing"), back));
    EXPECT_FALSE(gridpack::ReadGridLayout(dir.filePath(QStringLiteral("none")), QStringLiteral("GridA"), back));
}
