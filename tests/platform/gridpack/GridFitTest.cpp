// What a cell, a column border and the search box do with too little room: numbers that do
// not fit are never cut into another number, a dragged border of a fitted grid widens its
// column by what was dragged, and the search box is as tall as its font needs.
#include "TextPaintRecorder.h"
#include "common/ProductGridFixture.h"

#include "platform/gridpack/TBaseDBGridEh.h"
#include "platform/gridpack/TitleHeaderEh.h"

#include <QLineEdit>
#include <QPainter>
#include <QScrollBar>
#include <QTest>
#include <gtest/gtest.h>

namespace {

class GridFitTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        SetUpProductColumns(grid, data, 120, [](TColumnEh &c) { c.WordWrap = true; });
        data.table.Open();
    }
    void Show()
    {
        grid.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&grid));
    }

    ProductTree data{ProductTree::Sample()};
    TBaseDBGridEh grid;
};

} // namespace

TEST_F(GridFitTest, ANumberThatDoesNotFitIsElidedVisibly)
{
    const QFontMetrics fm(grid.font());
    const QRect narrow(0, 0, fm.horizontalAdvance(QStringLiteral("9,999")), fm.height() * 3);
    bool wrap = true;
    // A wrapping column may not wrap an unbreakable number past its edge.
    const QString number = QStringLiteral("1,999,999,999.125");
    const QString shown = grid.FittedCellText(fm, narrow, 1, number, wrap);
    EXPECT_FALSE(wrap);
    EXPECT_FALSE(shown.isEmpty());
    EXPECT_EQ(shown, QString(shown.size(), u'#'));
    EXPECT_LE(fm.horizontalAdvance(shown), narrow.width());
    // Texts get an ellipsis; what fits stays; words that fit wrapped lines wrap.
    const QString name = QStringLiteral("等离子切割机等离子切割机");
    const QString cut = grid.FittedCellText(fm, QRect(0, 0, narrow.width(), fm.height()), 0, name, wrap);
    EXPECT_TRUE(cut.endsWith(QChar(0x2026)));
    EXPECT_FALSE(wrap);
    EXPECT_EQ(grid.FittedCellText(fm, narrow, 1, QStringLiteral("12"), wrap), QStringLiteral("12"));
    const QString words = QStringLiteral("a b c d");
    EXPECT_EQ(grid.FittedCellText(fm, QRect(0, 0, fm.horizontalAdvance(QStringLiteral("a b")) + 2, fm.height() * 3), 0,
                                  words, wrap),
              words);
    EXPECT_TRUE(wrap);
    // The full value is the cell's tooltip.
    const QModelIndex idx = grid.View()->model()->index(2, 1);
    EXPECT_EQ(grid.View()->model()->data(idx, Qt::ToolTipRole).toString(), grid.CellText(2, 1));
}

TEST_F(GridFitTest, ANumberTooWideIsDrawnAsHashMarksInsideItsCell)
{
    // 埋弧焊机's sales value becomes a figure far wider than a narrow cell.
    grid.Columns()[2]->DisplayFormat = QStringLiteral("#,##0.###");
    data.table.SetRecNo(4);
    data.table.Edit();
    data.table.FieldByName(QStringLiteral("SalesValue"))->SetAsString(QStringLiteral("1999999999.125"));
    data.table.Post();
    const QString full = QStringLiteral("1,999,999,999.125");
    ASSERT_EQ(grid.CellText(3, 2), full);
    const QFontMetrics fm(grid.font());
    const int narrow = fm.horizontalAdvance(QStringLiteral("9,999")) + 4;
    struct Case
    {
        const char *name;
        bool wordWrap;
        int width;
        int lines;
        bool fits;
    };
    const Case cases[] = {
        {"one line", false, narrow, 1, false},
        {"wrapping column, room for one line", true, narrow, 1, false},
        {"wrapping column, room for three lines", true, narrow, 3, false},
        {"wide enough", true, fm.horizontalAdvance(full) + 20, 1, true},
    };
    for (const Case &c : cases) {
        grid.Columns()[2]->WordWrap = c.wordWrap;
        const QRect cell(300, 40, c.width, fm.height() * c.lines + 2);
        TextPaintRecorder device;
        {
            QPainter p(&device);
            grid.DrawDataCell(&p, cell, 3, 2, grid.Columns()[2], {});
        }
        const QString shown = device.Joined();
        if (c.fits) {
            EXPECT_EQ(shown.toStdString(), full.toStdString()) << c.name;
        } else {
            // Cut or wrapped, it would read as another number: only '#' marks, at least one.
            EXPECT_FALSE(shown.isEmpty()) << c.name;
            EXPECT_EQ(shown.toStdString(), std::string(size_t(shown.size()), '#')) << c.name;
        }
        for (const TextPaintRecorder::Text &t : device.Texts()) {
            EXPECT_GE(t.left, cell.left()) << c.name << ": " << t.text.toStdString();
            EXPECT_LE(t.right, cell.left() + cell.width()) << c.name << ": " << t.text.toStdString();
        }
    }
}

TEST_F(GridFitTest, DraggedBorderOfAFittedGridWidensByWhatWasDragged)
{
    grid.SetAutoFitColWidths(true);
    Show();
    QTest::qWait(20);
    TitleHeaderEh *h = grid.TitleHeader();
    const int before = h->sectionSize(0);
    h->resizeSection(0, before + 71);
    QTest::qWait(20);
    EXPECT_NEAR(h->sectionSize(0), before + 71, 3);
    int total = 0;
    for (int c = 0; c < 3; ++c)
        total += h->sectionSize(c);
    EXPECT_NEAR(total, grid.View()->viewport()->width(), 3); // still fitted
}

TEST_F(GridFitTest, AFittedGridKeepsColumnsWithinTheirLimitsAndGivesTheRestToTheOthers)
{
    // The products' figure columns are fixed at 80: the room left goes to the name column,
    // whose long names would otherwise be cut.
    for (int c = 1; c < 3; ++c)
        grid.Columns()[c]->MinWidth = grid.Columns()[c]->MaxWidth = grid.Columns()[c]->Width = 80;
    grid.Columns()[0]->Width = 132;
    grid.SetAutoFitColWidths(true);
    Show();
    QTest::qWait(20);
    TitleHeaderEh *h = grid.TitleHeader();
    const int avail = grid.View()->viewport()->width();
    ASSERT_GT(avail, 132 + 160);
    EXPECT_EQ(h->sectionSize(1), 80);
    EXPECT_EQ(h->sectionSize(2), 80);
    EXPECT_EQ(h->sectionSize(0), avail - 160);
    // A narrow view shrinks no column below its minimum.
    grid.Columns()[0]->MinWidth = 60;
    grid.resize(200, 300);
    QTest::qWait(20);
    EXPECT_EQ(h->sectionSize(1), 80);
    EXPECT_GE(h->sectionSize(0), 60);
}

TEST_F(GridFitTest, SearchBoxIsAsTallAsItsFontNeeds)
{
    grid.SearchPanel.Enabled = true;
    grid.HorzScrollBar.ExtraPanel.Visible = true;
    grid.ApplyPanels();
    Show();
    QTest::qWait(20);
    auto *edit = grid.ExtraPanel()->findChild<QLineEdit *>();
    ASSERT_NE(edit, nullptr);
    EXPECT_GE(edit->height(), edit->fontMetrics().height() + 4);
    EXPECT_GE(edit->height(), edit->minimumSizeHint().height());
}

TEST_F(GridFitTest, AWideGridGivesItsScrollerTheRoomBesideTheSearchBox)
{
    grid.SearchPanel.Enabled = true;
    grid.HorzScrollBar.ExtraPanel.Visible = true;
    grid.ApplyPanels();
    for (TColumnEh *c : grid.Columns())
        c->Width = 400; // wider than the grid: there is something to scroll to
    grid.LayoutChanged();
    for (const int width : {1200, 700}) {
        grid.resize(width, 400);
        Show();
        QTest::qWait(20);
        const QScrollBar *bar = grid.View()->horizontalScrollBar();
        auto *edit = grid.ExtraPanel()->findChild<QLineEdit *>();
        ASSERT_NE(edit, nullptr);
        EXPECT_GE(bar->width(), width / 2) << "grid " << width << ", search box " << edit->width();
        // The search box keeps the room a search text needs.
        EXPECT_GE(edit->width(), 120);
    }
}
