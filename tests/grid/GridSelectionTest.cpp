// The base grid's selection: rows, rectangle, columns and the whole grid, the change step, the
// key-release step and the copy to the clipboard as tab-separated text.
#include "GridRowsFixture.h"

#include "platform/gridpack/GridSelectionEh.h"
#include "platform/gridpack/TBaseDBGridEh.h"

#include <QApplication>
#include <QClipboard>
#include <QGuiApplication>
#include <QHeaderView>
#include <QKeyEvent>
#include <QTest>
#include <gtest/gtest.h>

namespace {

// Counts each call of the selection-change step and keeps the key of each release that reaches the
// key-release step, so the tests can check how often and in what order the base grid calls them.
class StepGrid : public TBaseDBGridEh
{
public:
    using TBaseDBGridEh::TBaseDBGridEh;
    // Reset to 0 at the end of SetUp, so that steps fired while the grid is opened and shown are
    // not counted.
    int changes = 0;
    QList<int> keysUp;

protected:
    void SelectionChanged() override { ++changes; }
    void KeyUp(QKeyEvent *e) override { keysUp << e->key(); }
};

class GridSelectionTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        SetUpRowColumns(grid, data, 260, 100);
        // Multi-select is switched on so that the Ctrl and Shift clicks below extend the
        // selection.
        grid.SetOptions({dgTitles, dgIndicator, dgMultiSelect});
        data.table.Open();
        grid.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&grid));
        grid.changes = 0;
    }
    void Click(int row, int column, Qt::KeyboardModifiers mods)
    {
        QWidget *vp = grid.View()->viewport();
        // CellRect is in the grid's coordinates, but mouse events go to the view's viewport, so
        // the cell centre is mapped from the grid to the viewport first.
        QTest::mouseClick(vp, Qt::LeftButton, mods, vp->mapFrom(&grid, grid.CellRect(row, column).center()));
    }

    // Four rows. The third row's amount is null, which the copy test expects to come out as an
    // empty field ("C\t").
    GridRows data{{{1, "A", "1.5", false}, {2, "B", "2", true}, {3, "C", nullptr, false}, {4, "D", "4", true}}};
    StepGrid grid;
};

} // namespace

TEST_F(GridSelectionTest, KindsOfSelectionAndTheirCells)
{
    GridSelectionEh &sel = grid.Selection();
    Click(2, 1, Qt::ControlModifier);
    Click(0, 1, Qt::ControlModifier);
    EXPECT_EQ(grid.SelectionType(), gstRecordBookmarks);
    // Rows keeps the order of the clicks (2, then 0), while SelectedRows gives the same rows in
    // ascending order.
    EXPECT_EQ(sel.Rows(), (QList<int>{2, 0})); // in the order chosen
    EXPECT_EQ(grid.SelectedRows(), (QList<int>{0, 2}));
    EXPECT_TRUE(grid.IsCellSelected(2, 0));
    EXPECT_FALSE(grid.IsCellSelected(1, 0));
    // One change notice for each Ctrl-click.
    EXPECT_EQ(grid.changes, 2);

    grid.GotoRow(1);
    grid.SetSelectedIndex(0);
    // The anchor is the current cell, row 1 and column 0. Shift-clicking row 3, column 1 spans
    // rows 1 to 3 and columns 0 to 1, so (2,2) is outside and no whole row counts as selected.
    Click(3, 1, Qt::ShiftModifier);
    EXPECT_EQ(grid.SelectionType(), gstRectangle);
    EXPECT_EQ(sel.Rectangle().top, 1);
    EXPECT_EQ(sel.Rectangle().bottom, 3);
    EXPECT_TRUE(grid.IsCellSelected(2, 1));
    EXPECT_FALSE(grid.IsCellSelected(2, 2));
    EXPECT_FALSE(grid.IsRowSelected(2));

    // Toggling a column replaces the rectangle with a column selection.
    sel.ToggleColumn(2);
    EXPECT_EQ(grid.SelectionType(), gstColumns);
    EXPECT_TRUE(grid.IsCellSelected(0, 2));
    EXPECT_EQ(sel.LeftColumn(), 2);

    grid.EditActions = {geaSelectAllEh};
    grid.View()->setFocus();
    // Ctrl+A selects all only because geaSelectAllEh was put into EditActions on the line above.
    QTest::keyClick(grid.View(), Qt::Key_A, Qt::ControlModifier);
    EXPECT_EQ(grid.SelectionType(), gstAll);
    EXPECT_TRUE(grid.IsCellSelected(3, 0));

    const int before = grid.changes;
    grid.ClearSelection();
    grid.ClearSelection(); // nothing left: no second notice
    EXPECT_EQ(grid.SelectionType(), gstNon);
    // The two clears raise the count by one, not two.
    EXPECT_EQ(grid.changes, before + 1);
}

TEST_F(GridSelectionTest, NotificationFollowsTheStepAndDataResetClears)
{
    QStringList order;
    // The handler records the counter at the moment it runs. "1" shows that the overridable step
    // had already run before the handler.
    grid.OnSelectionChanged = [&](TBaseDBGridEh *) { order << QString::number(grid.changes); };
    grid.Selection().SelectRow(1);
    EXPECT_EQ(order, QStringList{"1"});
    // Closing the dataset empties the selection and gives a second notice, again after the step.
    data.table.Close();
    EXPECT_EQ(grid.SelectionType(), gstNon);
    EXPECT_EQ(order, (QStringList{"1", "2"}));
}

TEST_F(GridSelectionTest, KeyReleaseStep)
{
    grid.View()->setFocus();
    // A release of a modifier alone and a release of a plain key both reach KeyUp, in the order
    // they were released.
    QTest::keyRelease(grid.View(), Qt::Key_Control);
    QTest::keyRelease(grid.View(), Qt::Key_X);
    EXPECT_EQ(grid.keysUp, (QList<int>{Qt::Key_Control, Qt::Key_X}));
}

TEST_F(GridSelectionTest, CopiesTheSelectionOrTheWholeGridAsTabSeparatedText)
{
    // The clipboard is seeded so the refused copy can be seen to leave it unchanged.
    QGuiApplication::clipboard()->setText(QStringLiteral("before"));
    grid.Selection().SelectRectangle(1, 1, 2, 2);
    EXPECT_FALSE(grid.CopyToClipboard(false)); // copying not allowed
    EXPECT_EQ(QGuiApplication::clipboard()->text(), QStringLiteral("before"));
    grid.EditActions = {geaCopyEh};
    ASSERT_TRUE(grid.CopyToClipboard(false));
    // Rows 1 to 2 and columns 1 to 2 give "B\t2" and "C" with an empty field for the null amount.
    // Every row, the last one too, ends in CRLF.
    EXPECT_EQ(QGuiApplication::clipboard()->text(), QStringLiteral("B\t2\r\nC\t\r\n"));
    grid.Selection().ToggleRow(3);
    grid.Selection().ToggleRow(0);
    ASSERT_TRUE(grid.CopyToClipboard(false));
    // Rows toggled as 3 and then 0 are copied in row order, 0 first, with all three columns.
    EXPECT_EQ(QGuiApplication::clipboard()->text(), QStringLiteral("1\tA\t1.5\r\n4\tD\t4\r\n"));
    grid.Selection().ToggleColumn(1);
    ASSERT_TRUE(grid.CopyToClipboard(false));
    EXPECT_EQ(QGuiApplication::clipboard()->text(), QStringLiteral("A\r\nB\r\nC\r\nD\r\n"));
    // With true, the whole grid is copied whatever the selection, so only the first two rows are
    // checked.
    ASSERT_TRUE(grid.CopyToClipboard(true));
    EXPECT_TRUE(QGuiApplication::clipboard()->text().startsWith(QStringLiteral("1\tA\t1.5\r\n2\tB\t2\r\n")));
    // Ctrl+C copies the selection.
    grid.Selection().Clear();
    grid.GotoRow(3);
    grid.SetSelectedIndex(1);
    grid.View()->setFocus();
    // With no selection, Ctrl+C copies the current cell: row 3, column 1, giving "D".
    QTest::keyClick(grid.View(), Qt::Key_C, Qt::ControlModifier);
    EXPECT_EQ(QGuiApplication::clipboard()->text(), QStringLiteral("D\r\n"));
}

TEST_F(GridSelectionTest, ARectangleOverMovedColumnsHoldsTheColumnsShownBetweenItsCorners)
{
    grid.EditActions = {geaCopyEh};
    // The member drags the amount column in front: amount, code, name.
    QHeaderView *titles = grid.View()->horizontalHeader();
    // Logical column 2 (amount) is moved to visual position 0, so the shown order becomes amount,
    // code, name.
    titles->moveSection(titles->visualIndex(2), 0);
    QApplication::processEvents();
    // From the amount of the first row to the code of the second, Shift+click.
    Click(0, 2, {});
    // The corners are visual positions 0 and 1, that is logical columns 2 and 0. The name column,
    // now at visual position 2, falls outside.
    Click(1, 0, Qt::ShiftModifier);
    ASSERT_EQ(grid.SelectionType(), gstRectangle);
    EXPECT_TRUE(grid.IsCellSelected(0, 2));
    EXPECT_TRUE(grid.IsCellSelected(1, 0));
    EXPECT_FALSE(grid.IsCellSelected(0, 1)); // the name stands outside the corners
    EXPECT_EQ(grid.Selection().LeftColumn(), 2);
    ASSERT_TRUE(grid.CopyToClipboard(false));
    // Each copied row follows the shown order, amount before code.
    EXPECT_EQ(QGuiApplication::clipboard()->text(), QStringLiteral("1.5\t1\r\n2\t2\r\n"));
}
