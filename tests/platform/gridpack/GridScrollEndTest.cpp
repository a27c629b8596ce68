// A grid with a frozen column, a footer and more rows than it shows: every row's frozen part,
// row number and figures line up at every scroll position, the last row shows whole above the
// footer, and a footer sum too wide for its cell is never cut into another number.
#include "common/ProductTreeFixture.h"

#include "TextPaintRecorder.h"
#include "platform/gridpack/TBaseDBGridEh.h"

#include <QHeaderView>
#include <QScrollBar>
#include <QTest>
#include <QWheelEvent>
#include <gtest/gtest.h>

namespace {

std::vector<ProductTree::Product> ManyProducts()
{
    static std::vector<QByteArray> names;
    names.clear();
    for (int i = 0; i < 80; ++i)
        names.push_back(QStringLiteral("产品%1").arg(i + 1).toUtf8());
    std::vector<ProductTree::Product> out;
    for (int i = 0; i < 80; ++i)
        out.push_back({i + 1, 0, names[size_t(i)].constData(), false, "1", "987654321.123"});
    return out;
}

class GridScrollEndTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        grid.resize(500, 320);
        grid.SetDataSource(&data.ds);
        grid.BeginUpdate();
        for (const char *name : {"ProductName", "SalesCount", "SalesValue"}) {
            TColumnEh *c = grid.Columns().Add();
            c->FieldName = QString::fromLatin1(name);
            c->Width = 260;
        }
        grid.EndUpdate();
        grid.SetOptions(grid.Options() + dgIndicator);
        grid.SetOptionsEh(grid.OptionsEh() + dghShowRecNo);
        grid.SetFrozenCols(1);
        grid.SetFooterRowCount(1);
        grid.SumList.Active = true;
        grid.Columns()[0]->Footer.ValueType = fvtStaticText;
        grid.Columns()[0]->Footer.Value = QStringLiteral("合计：");
        grid.Columns()[2]->Footer.ValueType = fvtSum;
        grid.Columns()[2]->Footer.DisplayFormat = QStringLiteral("#,##0.###");
        data.table.Open();
        grid.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&grid));
    }

    // Row r's top in the grid's coordinates, as the frozen view, the main view and the row
    // numbers each place it.
    void ExpectRowLinesUp(int r)
    {
        QTableView *view = grid.View();
        QTableView *frozen = grid.FrozenView();
        const QRect main = view->visualRect(view->model()->index(r, 1));
        const QRect left = frozen->visualRect(frozen->model()->index(r, 0));
        const int mainY = view->viewport()->mapTo(&grid, main.topLeft()).y();
        EXPECT_EQ(frozen->viewport()->mapTo(&grid, left.topLeft()).y(), mainY) << "row " << r;
        QHeaderView *numbers = view->verticalHeader();
        EXPECT_EQ(numbers->mapTo(&grid, QPoint(0, numbers->sectionViewportPosition(r))).y(), mainY) << "row " << r;
    }

    void ExpectLastRowAboveFooter()
    {
        QTableView *view = grid.View();
        const int last = grid.RowCount() - 1;
        const QRect rect = view->visualRect(view->model()->index(last, 1));
        const int bottom = view->viewport()->mapTo(&grid, rect.bottomLeft()).y();
        EXPECT_LE(rect.bottom(), view->viewport()->height() - 1);
        EXPECT_LT(bottom, grid.FooterWidget()->mapTo(&grid, QPoint(0, 0)).y());
        ExpectRowLinesUp(last);
    }

    ProductTree data{ManyProducts(), false};
    TBaseDBGridEh grid;
};

} // namespace

TEST_F(GridScrollEndTest, NoRowIsDrawnUnderTheFooter)
{
    QTableView *view = grid.View();
    const int footerTop = grid.FooterWidget()->mapTo(&grid, QPoint(0, 0)).y();
    EXPECT_LE(view->viewport()->mapTo(&grid, QPoint(0, view->viewport()->height())).y(), footerTop);
    EXPECT_LE(grid.FrozenView()->viewport()->mapTo(&grid, QPoint(0, grid.FrozenView()->viewport()->height())).y(),
              footerTop);
    // The row numbers end where the rows end: none shows beside the footer.
    QHeaderView *numbers = view->verticalHeader();
    EXPECT_LE(numbers->mapTo(&grid, QPoint(0, numbers->height())).y(), footerTop);
}

TEST_F(GridScrollEndTest, RowsLineUpAtTheEndByKeysAndWheel)
{
    QTableView *view = grid.View();
    view->setFocus();
    QTest::keyClick(view, Qt::Key_End, Qt::ControlModifier);
    QApplication::processEvents();
    EXPECT_EQ(grid.Row(), grid.RowCount() - 1);
    ExpectLastRowAboveFooter();
    QTest::keyClick(view, Qt::Key_Home, Qt::ControlModifier);
    for (int i = 0; i < 40; ++i) {
        const QPoint at = view->viewport()->rect().center();
        QWheelEvent wheel(at, view->viewport()->mapToGlobal(at), QPoint(), QPoint(0, -120), Qt::NoButton,
                          Qt::NoModifier, Qt::NoScrollPhase, false);
        QApplication::sendEvent(view->viewport(), &wheel);
        ExpectRowLinesUp(view->rowAt(0));
    }
    EXPECT_EQ(view->verticalScrollBar()->value(), view->verticalScrollBar()->maximum());
    ExpectLastRowAboveFooter();
    // A narrower window keeps them lined up.
    grid.resize(420, 260);
    QApplication::processEvents();
    view->verticalScrollBar()->setValue(view->verticalScrollBar()->maximum());
    ExpectLastRowAboveFooter();
}

TEST_F(GridScrollEndTest, AFooterSumTooWideIsElidedNeverCut)
{
    grid.Columns()[2]->Width = 60;
    grid.LayoutChanged();
    QApplication::processEvents();
    const QString sum = grid.FooterText(2);
    ASSERT_EQ(sum, QStringLiteral("79,012,345,689.84"));
    const QString shown = grid.FooterShownText(2);
    EXPECT_FALSE(shown.isEmpty());
    EXPECT_EQ(shown, QString(shown.size(), u'#'));
    // What fits stays whole; the full sum is the footer's tooltip.
    grid.Columns()[2]->Width = 260;
    grid.LayoutChanged();
    QApplication::processEvents();
    EXPECT_EQ(grid.FooterShownText(2), sum);
    EXPECT_EQ(grid.FooterShownText(0), QStringLiteral("合计："));
}

TEST_F(GridScrollEndTest, AFooterIsAlignedAsItsColumnUnlessItSaysOtherwise)
{
    grid.Columns()[0]->Width = 100;
    grid.Columns()[1]->Width = 100;
    grid.Columns()[2]->Width = 200;
    grid.LayoutChanged();
    QApplication::processEvents();
    QHeaderView *h = grid.View()->horizontalHeader();
    QHeaderView *numbers = grid.View()->verticalHeader();
    const int left = numbers->isVisible() ? numbers->width() : 0;
    const auto drawnAt = [&](const QString &text) {
        TextPaintRecorder rec;
        grid.FooterWidget()->render(&rec);
        for (const TextPaintRecorder::Text &t : rec.Texts())
            if (t.text == text)
                return t;
        ADD_FAILURE() << "not drawn: " << text.toStdString();
        return TextPaintRecorder::Text{};
    };
    const int m = TBaseDBGridEh::CellTextMargin;
    // A sum stands under its figures, which stand on the right of their cells.
    const int sumRight = left + h->sectionViewportPosition(2) + h->sectionSize(2) - m;
    EXPECT_NEAR(drawnAt(grid.FooterText(2)).right, sumRight, 2);
    // A text column's footer begins where its texts begin.
    EXPECT_NEAR(drawnAt(QStringLiteral("合计：")).left, left + h->sectionPosition(0) + m, 2);
    // An alignment given to the footer wins.
    grid.Columns()[2]->Footer.Alignment = taLeftJustify;
    grid.Columns()[2]->Footer.AlignmentSet = true;
    grid.LayoutChanged();
    QApplication::processEvents();
    EXPECT_NEAR(drawnAt(grid.FooterText(2)).left, left + h->sectionViewportPosition(2) + m, 2);
}

TEST(GridFooterFit, ATotalShowsWhereverADataCellOfItsLengthWould)
{
    // One product: its figure and the column's total are the same text.
    ProductTree data{{{1, 0, "手工弧焊机", false, "1", "123461.414"}}, false};
    TBaseDBGridEh grid;
    grid.resize(600, 200);
    grid.SetDataSource(&data.ds);
    TColumnEh *c = grid.Columns().Add();
    c->FieldName = QStringLiteral("SalesValue");
    c->DisplayFormat = QStringLiteral("#,##0.###");
    c->Footer.ValueType = fvtSum;
    c->Footer.DisplayFormat = QStringLiteral("#,##0.###");
    grid.SetFooterRowCount(1);
    grid.SumList.Active = true;
    data.table.Open();
    grid.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&grid));
    const QString total = QStringLiteral("123,461.414");
    ASSERT_EQ(grid.CellText(0, 0), total);
    ASSERT_EQ(grid.FooterText(0), total);
    int shownWhole = 0;
    for (int width = 60; width <= 110; ++width) {
        c->Width = width;
        grid.LayoutChanged();
        QApplication::processEvents();
        TextPaintRecorder cells;
        grid.View()->viewport()->render(&cells);
        TextPaintRecorder footer;
        grid.FooterWidget()->render(&footer);
        const bool cellWhole = cells.Joined().contains(total);
        EXPECT_EQ(footer.Joined().contains(total), cellWhole) << "column " << width << " px";
        EXPECT_EQ(grid.FooterShownText(0) == total, cellWhole) << "column " << width << " px";
        shownWhole += cellWhole;
    }
    // The range holds widths where the figure fits and widths where it does not.
    EXPECT_GT(shownWhole, 0);
    EXPECT_LT(shownWhole, 51);
}
