// The base data grid over a memory table: rows and cursor follow each other, the tree
// column, sorting by title clicks, footers, frozen columns, search and the layout file.
#include "common/ProductTreeFixture.h"

#include "TextPaintRecorder.h"
#include "platform/gridpack/TBaseDBGridEh.h"
#include "platform/gridpack/TitleHeaderEh.h"

#include <QApplication>
#include <QHeaderView>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

namespace {

class BaseGridTest : public ::testing::Test
{
protected:
    // The data source is linked and the columns are set up before the table opens. The grid is
    // shown and waited on, so header sections and cell rectangles have real geometry for the mouse
    // and key tests.
    void SetUp() override
    {
        grid.resize(900, 400);
        grid.SetDataSource(&data.ds);
        grid.BeginUpdate();
        for (const char *name : {"ProductName", "SalesCount", "SalesValue"}) {
            TColumnEh *c = grid.Columns().Add();
            c->FieldName = QString::fromLatin1(name);
            c->Width = 120;
            c->Title.TitleButton = true;
        }
        grid.EndUpdate();
        grid.SetOptionsEh({dghAutoSortMarking, dghShowRecNo});
        grid.SortLocal = true;
        data.table.Open();
        grid.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&grid));
    }

    // Names reads column 0 of each row the grid currently shows, so rows folded away by the tree
    // are absent.
    QStringList Names() const
    {
        QStringList out;
        for (int r = 0; r < grid.RowCount(); ++r)
            out << grid.CellText(r, 0);
        return out;
    }

    void ClickTitle(int column, Qt::KeyboardModifiers mods = {})
    {
        TitleHeaderEh *h = grid.TitleHeader();
        // The click lands at the middle of the section, in viewport coordinates, and 4 pixels
        // above the header's bottom edge.
        const int x = h->sectionViewportPosition(column) + h->sectionSize(column) / 2;
        QTest::mouseClick(h->viewport(), Qt::LeftButton, mods, QPoint(x, h->height() - 4));
    }

    // data is declared before grid, so the grid is destroyed first while its data source still
    // exists.
    ProductTree data{ProductTree::Sample()};
    TBaseDBGridEh grid;
};

} // namespace

TEST_F(BaseGridTest, RowsAndCursorFollowEachOther)
{
    // The sample table has six rows.
    ASSERT_EQ(grid.RowCount(), 6);
    EXPECT_EQ(grid.Row(), 0);
    // Grid rows are zero-based and RecNo is one-based, so moving the cursor two records puts the
    // grid on row 2, and GotoRow(5) gives RecNo 6.
    data.table.Next();
    data.table.Next();
    EXPECT_EQ(grid.Row(), 2);
    EXPECT_EQ(grid.View()->currentIndex().row(), 2);
    grid.GotoRow(5);
    EXPECT_EQ(data.table.RecNo(), 6);
    EXPECT_EQ(data.table.FieldByName(QStringLiteral("ProductName"))->AsString(), QStringLiteral("等离子切割机"));
    // Keys move the dataset's cursor too.
    grid.View()->setFocus();
    QTest::keyClick(grid.View(), Qt::Key_Up);
    EXPECT_EQ(data.table.RecNo(), 5);
}

TEST_F(BaseGridTest, OnlyTheLeftButtonMovesTheCurrentRecord)
{
    grid.GotoRow(5);
    QWidget *vp = grid.View()->viewport();
    // CellRect is in grid coordinates; it is mapped into the view's viewport because the clicks go
    // there.
    const QPoint onRow1 = vp->mapFrom(&grid, grid.CellRect(1, 1).center());
    // The grid has no menu: a right or middle click leaves the member on the record chosen.
    for (const Qt::MouseButton button : {Qt::RightButton, Qt::MiddleButton}) {
        QTest::mouseClick(vp, button, {}, onRow1);
        EXPECT_EQ(data.table.RecNo(), 6) << "button " << int(button);
    }
    QTest::mouseClick(vp, Qt::LeftButton, {}, onRow1);
    // Only the left click moves the cursor, to row 1, which is RecNo 2.
    EXPECT_EQ(data.table.RecNo(), 2);
}

TEST_F(BaseGridTest, TabAtTheEdgeOfTheLastOrFirstRowStaysOnThatRow)
{
    const int lastRow = grid.RowCount() - 1;
    grid.View()->setFocus();
    // Tab walks the cells of a row and goes on to the next row's first cell.
    grid.GotoRow(2);
    grid.SetSelectedIndex(2);
    QTest::keyClick(grid.View(), Qt::Key_Tab);
    EXPECT_EQ(grid.Row(), 3);
    // SelectedIndex is the column index, so Tab from the last of the three columns wraps to column
    // 0 of the next row.
    EXPECT_EQ(grid.SelectedIndex(), 0);
    // From the last cell of the last row it does not jump back to the top of a long list.
    grid.GotoRow(lastRow);
    grid.SetSelectedIndex(2);
    QTest::keyClick(grid.View(), Qt::Key_Tab);
    EXPECT_EQ(grid.Row(), lastRow);
    // On the last row, Tab still wraps the column to 0 but keeps the row.
    EXPECT_EQ(grid.SelectedIndex(), 0);
    // Nor does Shift+Tab from the first cell of the first row jump to the bottom.
    grid.GotoRow(0);
    grid.SetSelectedIndex(0);
    QTest::keyClick(grid.View(), Qt::Key_Backtab, Qt::ShiftModifier);
    EXPECT_EQ(grid.Row(), 0);
    // Shift+Tab from column 0 of row 0 keeps row 0 and wraps the column to the last one, 2.
    EXPECT_EQ(grid.SelectedIndex(), 2);
}

TEST_F(BaseGridTest, TreeColumnCollapsesAndExpands)
{
    GridDataLinkEh *link = grid.DataLink();
    ASSERT_TRUE(link->TreeActive());
    EXPECT_TRUE(grid.IsTreeColumn(0));
    EXPECT_FALSE(grid.IsTreeColumn(1));
    EXPECT_EQ(link->TreeLevel(2), 2);
    EXPECT_TRUE(link->HasChildren(0));
    EXPECT_FALSE(link->HasChildren(2));
    // Collapsing row 0 hides its children. Three of the six rows remain, and the view's model
    // reports the same count.
    link->SetExpanded(0, false);
    EXPECT_EQ(Names(),
              (QStringList{QStringLiteral("电焊机"), QStringLiteral("切割机"), QStringLiteral("等离子切割机")}));
    EXPECT_EQ(grid.View()->model()->rowCount(), 3);
    link->SetExpanded(0, true);
    EXPECT_EQ(grid.RowCount(), 6);
}

TEST_F(BaseGridTest, TitleClickSortsLocallyAndMarkerClearRestoresOrder)
{
    ClickTitle(1); // SalesCount ascending: Nulls first, then 2.25, 7, 10
    EXPECT_EQ(grid.Columns()[1]->Title.SortMarker, smUpEh);
    // The null SalesCount sorts first, so row 0 shows an empty cell.
    EXPECT_EQ(grid.CellText(0, 1), QString());
    ClickTitle(1); // descending
    EXPECT_EQ(grid.Columns()[1]->Title.SortMarker, smDownEh);
    // With the tree list off and reapplied, the descending order is read over a flat list, where
    // the top two rows are the counts 10 and 7.
    data.table.TreeList().Active = false;
    data.table.ApplyTreeList();
    EXPECT_EQ(grid.CellText(0, 1), QStringLiteral("10"));
    EXPECT_EQ(grid.CellText(1, 1), QStringLiteral("7"));
    // Clearing the markers puts the rows back in their original order, with 电焊机 first.
    grid.ClearSortMarkers();
    EXPECT_EQ(grid.Columns()[1]->Title.SortMarker, smNoneEh);
    EXPECT_EQ(grid.CellText(0, 0), QStringLiteral("电焊机"));
    // A title without a title button does not sort.
    grid.Columns()[2]->Title.TitleButton = false;
    // A title whose TitleButton is off ignores the click and keeps no marker.
    ClickTitle(2);
    EXPECT_EQ(grid.Columns()[2]->Title.SortMarker, smNoneEh);
}

TEST_F(BaseGridTest, SortMarkersOfSeveralColumnsShowTheirOrder)
{
    grid.SetOptionsEh(grid.OptionsEh() + dghMultiSortMarking);
    // titleTexts renders the header viewport into a recorder and collects every text drawn, so the
    // sort numbers painted beside the markers can be checked.
    const auto titleTexts = [&] {
        TextPaintRecorder rec;
        grid.TitleHeader()->viewport()->render(&rec);
        QStringList out;
        for (const TextPaintRecorder::Text &t : rec.Texts())
            out << t.text;
        return out;
    };
    // One sorted column needs no number.
    ClickTitle(2);
    EXPECT_FALSE(titleTexts().contains(QStringLiteral("1")));
    // Ctrl+click adds a second sort column: the member sees which one sorts first.
    ClickTitle(1, Qt::ControlModifier);
    // SortIndex follows click order: the column clicked first sorts first.
    ASSERT_EQ(grid.Columns()[2]->Title.SortIndex, 1);
    ASSERT_EQ(grid.Columns()[1]->Title.SortIndex, 2);
    const QStringList texts = titleTexts();
    EXPECT_TRUE(texts.contains(QStringLiteral("1")));
    EXPECT_TRUE(texts.contains(QStringLiteral("2")));
    // A plain click sorts by one column again.
    ClickTitle(1);
    // The plain click drops the multi-column sort, so the numbers disappear again.
    EXPECT_FALSE(titleTexts().contains(QStringLiteral("1")));
}

TEST_F(BaseGridTest, QuotedTitleLevelShowsUnquoted)
{
    // Status item titles quote a level holding a blank; the header shows it without the quotes.
    grid.Columns()[1]->Title.Caption = QStringLiteral("其它重大事项|\"CE 认证情况\"");
    grid.Columns()[2]->Title.Caption = QStringLiteral("其它重大事项|\"say \"\"hi\"\"\"");
    grid.SetMultiTitle(true);
    TitleHeaderEh *h = grid.TitleHeader();
    ASSERT_EQ(h->TitleRows(), 2);
    const auto textAt = [&](int column, int y) {
        const gridpack::TitleCell *cell =
            h->CellAt(QPoint(h->sectionViewportPosition(column) + h->sectionSize(column) / 2, y));
        return cell ? cell->text : QStringLiteral("<none>");
    };
    EXPECT_EQ(textAt(1, 2), QStringLiteral("其它重大事项"));
    EXPECT_EQ(textAt(1, h->height() - 2), QStringLiteral("CE 认证情况"));
    EXPECT_EQ(textAt(2, h->height() - 2), QStringLiteral("say \"hi\""));
}

TEST_F(BaseGridTest, FooterSumsExactlyAndStaticText)
{
    grid.SetFooterRowCount(1);
    grid.SumList.Active = true;
    grid.Columns()[0]->Footer.ValueType = fvtStaticText;
    grid.Columns()[0]->Footer.Value = QStringLiteral("合计：");
    grid.Columns()[1]->Footer.ValueType = fvtSum;
    grid.Columns()[1]->Footer.DisplayFormat = QStringLiteral("#,##0.###");
    grid.Columns()[2]->Footer.ValueType = fvtSum;
    grid.Columns()[2]->Footer.DisplayFormat = QStringLiteral("#,##0.###");
    EXPECT_EQ(grid.FooterText(0), QStringLiteral("合计："));
    // The SalesCount sum, 19.25, is the null plus 2.25, 7 and 10. The format shows at most three
    // decimals with thousands grouping.
    EXPECT_EQ(grid.FooterText(1), QStringLiteral("19.25"));
    EXPECT_EQ(grid.FooterText(2), QStringLiteral("4.625"));
    // Folding a node away hides its rows, not their figures: the sums stay those of every row.
    data.table.SetTreeNodeExpanded(data.table.ViewSlot(1), false);
    ASSERT_EQ(grid.RowCount(), 4);
    EXPECT_EQ(grid.FooterText(1), QStringLiteral("19.25"));
    EXPECT_EQ(grid.FooterText(2), QStringLiteral("4.625"));
    data.table.SetTreeNodeExpanded(data.table.ViewSlot(1), true);
    // An edit shows in the sum.
    data.table.SetRecNo(3);
    data.table.Edit();
    data.table.FieldByName(QStringLiteral("SalesValue"))->SetAsString(QStringLiteral("1000.5"));
    data.table.Post();
    // Record 3's SalesValue was 1.5, so the new sum is 4.625 - 1.5 + 1000.5 = 1003.625, shown
    // grouped as 1,003.625.
    EXPECT_EQ(grid.FooterText(2), QStringLiteral("1,003.625"));
    EXPECT_TRUE(grid.FooterWidget()->isVisible());
}

TEST_F(BaseGridTest, FooterSumsOfEveryColumnFollowEachChange)
{
    // The footer's sums are worked out together: whichever column is drawn first, after a change
    // every column shows the new figures, also one summing another column's field.
    grid.SetFooterRowCount(1);
    grid.SumList.Active = true;
    grid.Columns()[0]->Footer.ValueType = fvtSum;
    // The footer field name is given in lower case and still sums SalesCount, so column 0 and
    // column 1 show the same figure.
    grid.Columns()[0]->Footer.FieldName = QStringLiteral("salescount");
    for (int c : {1, 2})
        grid.Columns()[c]->Footer.ValueType = fvtSum;
    TColumnEh *unknown = grid.Columns().Add();
    unknown->FieldName = QStringLiteral("SalesValue");
    unknown->Footer.ValueType = fvtSum;
    // A footer field the table does not have yields empty footer text.
    unknown->Footer.FieldName = QStringLiteral("NoSuchField");
    const auto footers = [&] {
        QStringList out;
        // The footers are read from the last column to the first, so the sums are never first
        // worked out by column 0.
        for (int c = grid.Columns().Count() - 1; c >= 0; --c) // the last column first
            out.prepend(grid.FooterText(c));
        return out;
    };
    EXPECT_EQ(footers(), (QStringList{"19.25", "19.25", "4.625", ""}));

    data.table.SetRecNo(3); // 手工弧焊机: 10, 1.5
    data.table.Edit();
    data.table.FieldByName(QStringLiteral("SalesCount"))->SetAsString(QStringLiteral("100"));
    // Raising record 3's count from 10 to 100 before Post makes 19.25 + 90 = 109.25.
    EXPECT_EQ(footers(), (QStringList{"109.25", "109.25", "4.625", ""})) << "the record being edited counts";
    data.table.Post();
    data.table.SetRecNo(6); // 等离子切割机: 7, 3
    data.table.Delete();
    // Deleting record 6, with values 7 and 3, leaves 109.25 - 7 = 102.25 and 4.625 - 3 = 1.625.
    EXPECT_EQ(footers(), (QStringList{"102.25", "102.25", "1.625", ""}));

    // A sum column added once the others are known is worked out too.
    TColumnEh *codes = grid.Columns().Add();
    codes->FieldName = QStringLiteral("ProductCode");
    codes->Footer.ValueType = fvtSum;
    EXPECT_EQ(grid.FooterText(4), QStringLiteral("15"));
    EXPECT_EQ(grid.FooterText(1), QStringLiteral("102.25"));
}

TEST_F(BaseGridTest, FrozenColumnsStayInTheOverlay)
{
    // With one frozen column, the overlay view shows only column 0, at column 0's display width.
    // Setting 0 frozen columns hides the overlay.
    grid.SetFrozenCols(1);
    QTableView *frozen = grid.FrozenView();
    EXPECT_TRUE(frozen->isVisible());
    EXPECT_FALSE(frozen->isColumnHidden(0));
    EXPECT_TRUE(frozen->isColumnHidden(1));
    EXPECT_EQ(frozen->width(), grid.DisplayWidth(0));
    grid.SetFrozenCols(0);
    EXPECT_FALSE(frozen->isVisible());
}

TEST_F(BaseGridTest, MouseCoordCountsIndicatorAndTitle)
{
    grid.SetOptions(grid.Options() + dgIndicator + dgTitles);
    const QRect cell = grid.CellRect(1, 1);
    ASSERT_FALSE(cell.isEmpty());
    TGridCoordEh c = grid.MouseCoord(cell.center());
    // With the indicator and the title row counted, data column 1 and data row 1 both map to 2,
    // while the title row maps to Y 0 and the indicator to X 0.
    EXPECT_EQ(c.X, 2);
    EXPECT_EQ(c.Y, 2);
    const QPoint title = grid.TitleHeader()->mapTo(&grid, QPoint(10, 5));
    EXPECT_EQ(grid.MouseCoord(title).Y, 0);
    const QPoint indicator = grid.View()->verticalHeader()->mapTo(&grid, QPoint(3, 5));
    EXPECT_EQ(grid.MouseCoord(indicator).X, 0);
}

TEST_F(BaseGridTest, SearchMovesToMatchingRows)
{
    grid.SetSearchText(QStringLiteral("切割"));
    // The first match for "切割" is row 4. FindNext goes on to row 5, and then wraps back to row 4.
    EXPECT_EQ(grid.Row(), 4);
    EXPECT_TRUE(grid.FindNext(true));
    EXPECT_EQ(grid.Row(), 5);
    EXPECT_TRUE(grid.FindNext(true)); // wraps
    EXPECT_EQ(grid.Row(), 4);
    grid.SetSearchText(QStringLiteral("不存在"));
    // A search that finds nothing leaves the grid on its current row.
    EXPECT_EQ(grid.Row(), 4);
}

TEST_F(BaseGridTest, LayoutFileRoundTripsWidthsAndRowHeight)
{
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("layout"));
    grid.Columns()[1]->Width = 87;
    grid.SetRowHeight(31);
    // The layout is written under the "DBGrid" section, then the live values are changed so that
    // restoring them is visible.
    grid.SaveGridLayoutIni(file, QStringLiteral("DBGrid"), true);
    grid.Columns()[1]->Width = 10;
    grid.SetRowHeight(12);
    grid.RestoreGridLayoutIni(file, QStringLiteral("DBGrid"), {grpColWidthsEh, grpRowHeightEh});
    EXPECT_EQ(grid.Columns()[1]->Width, 87);
    EXPECT_EQ(grid.RowHeight(), 31);
    EXPECT_EQ(grid.DisplayWidth(1), 87);
    // The restored height also reaches the view's default row section size, and the restored width
    // reaches the displayed column.
    EXPECT_EQ(grid.View()->verticalHeader()->defaultSectionSize(), 31);
    // Only the asked parts are restored.
    grid.SetRowHeight(12);
    // Restoring only the column widths leaves the row height at 12.
    grid.RestoreGridLayoutIni(file, QStringLiteral("DBGrid"), {grpColWidthsEh});
    EXPECT_EQ(grid.RowHeight(), 12);
}

TEST_F(BaseGridTest, DraggingARowLineInTheIndicatorSizesEveryRowWhenAllowed)
{
    grid.SetOptions(grid.Options() + dgIndicator);
    grid.SetRowHeight(26);
    QApplication::processEvents();
    QHeaderView *rows = grid.View()->verticalHeader();
    QHeaderView *frozenRows = grid.FrozenView()->verticalHeader();
    const auto dragFirstRowLine = [&](int by) {
        // The drag starts on the bottom line of row 0's section in the indicator, moves in two
        // steps and releases 20 pixels lower. processEvents then lets the new size take effect.
        const int line = rows->sectionViewportPosition(0) + rows->sectionSize(0) - 1;
        const int x = rows->width() / 2;
        QTest::mousePress(rows->viewport(), Qt::LeftButton, {}, QPoint(x, line));
        QTest::mouseMove(rows->viewport(), QPoint(x, line + by / 2));
        QTest::mouseMove(rows->viewport(), QPoint(x, line + by));
        QTest::mouseRelease(rows->viewport(), Qt::LeftButton, {}, QPoint(x, line + by));
        QApplication::processEvents();
    };
    struct Case
    {
        bool allowed;
        int expected;
    };
    for (const Case c : {Case{false, 26}, Case{true, 46}}) {
        grid.SetRowHeight(26);
        grid.RowSizingAllowed = c.allowed;
        dragFirstRowLine(20);
        // When sizing is not allowed, the height stays 26; when it is allowed, it becomes 26 + 20
        // = 46.
        EXPECT_EQ(grid.RowHeight(), c.expected) << "allowed " << c.allowed;
        // Every row takes the height, the frozen part too, so rows stay lined up.
        EXPECT_EQ(rows->sectionSize(1), c.expected) << "allowed " << c.allowed;
        EXPECT_EQ(frozenRows->defaultSectionSize(), c.expected) << "allowed " << c.allowed;
    }
}

TEST_F(BaseGridTest, ColumnsChangedDirectlyReachTheViewAtTheNextPaint)
{
    // Width and Visible are written straight to the column objects; the repaint and event
    // processing must carry them to the view.
    grid.Columns()[1]->Width = 77;
    grid.Columns()[2]->Visible = false;
    grid.View()->viewport()->repaint();
    QApplication::processEvents();
    EXPECT_EQ(grid.DisplayWidth(1), 77);
    EXPECT_TRUE(grid.View()->isColumnHidden(2));
}

TEST_F(BaseGridTest, AutoFitFillsTheViewAndKeepsDesignWidths)
{
    grid.SetAutoFitColWidths(true);
    const int avail = grid.View()->viewport()->width();
    // Auto-fit makes the displayed widths fill the viewport exactly, while each column's design
    // Width stays 120.
    EXPECT_EQ(grid.DisplayWidth(0) + grid.DisplayWidth(1) + grid.DisplayWidth(2), avail);
    EXPECT_EQ(grid.Columns()[0]->Width, 120);
}

TEST(BaseGrid, DefaultColumnsShowEveryField)
{
    ProductTree data(ProductTree::Sample(), false);
    TBaseDBGridEh grid;
    // No columns are added, so opening the table makes the grid build one default column per
    // field. The title is taken from the display label set before Open.
    grid.SetDataSource(&data.ds);
    data.table.FieldByName(QStringLiteral("ProductName"))->SetDisplayLabel(QStringLiteral("产品名称"));
    data.table.Open();
    ASSERT_EQ(grid.Columns().Count(), data.table.FieldCount());
    EXPECT_TRUE(grid.Columns().IsDefault());
    EXPECT_EQ(grid.Columns()[0]->TitleCaption(), QStringLiteral("产品名称"));
    EXPECT_EQ(grid.RowCount(), 6);
    // Closing the table leaves the grid with no rows.
    data.table.Close();
    EXPECT_EQ(grid.RowCount(), 0);
}

// The grid lets go of its dataset or data source when either is destroyed under it: it shows
// no rows, paints, and is destroyed later without touching the freed object.
TEST(BaseGridLifetime, DataSetOrSourceDestroyedUnderTheGrid)
{
    // Both orders of destruction are run, each with its own table, source and grid held in
    // unique_ptrs.
    for (const bool sourceFirst : {false, true}) {
        SCOPED_TRACE(sourceFirst ? "data source destroyed first" : "dataset destroyed first");
        auto table = std::make_unique<TMemTableEh>(QStringLiteral("MM"));
        table->AddField(QStringLiteral("Name"), ftWideString, 20);
        table->Open();
        for (const char *n : {"甲", "乙"}) {
            table->Append();
            table->FieldByName(QStringLiteral("Name"))->SetAsString(QString::fromUtf8(n));
            table->Post();
        }
        auto source = std::make_unique<TDataSource>();
        source->SetDataSet(table.get());
        auto grid = std::make_unique<TBaseDBGridEh>();
        grid->resize(400, 200);
        grid->SetDataSource(source.get());
        grid->Columns().Add()->FieldName = QStringLiteral("Name");
        grid->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(grid.get()));
        ASSERT_EQ(grid->RowCount(), 2);

        if (sourceFirst) {
            source.reset();
            EXPECT_EQ(grid->DataSource(), nullptr);
            // After the source is gone, the cursor is moved once before the table is destroyed
            // too, so the grid is not reached through the freed source.
            table->Next();
            table.reset();
        } else {
            table.reset();
            EXPECT_EQ(source->DataSet(), nullptr);
        }
        // In both orders, the grid's data link ends up with no dataset and the grid shows no rows.
        // It must still paint, and it is destroyed last.
        EXPECT_EQ(grid->DataLink()->DataSet(), nullptr);
        EXPECT_EQ(grid->RowCount(), 0);
        grid->repaint();
        QApplication::processEvents();
        grid.reset();
    }
}
