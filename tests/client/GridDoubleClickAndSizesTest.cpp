// What the member meets on the forms' grids and bars: a double click on the frozen name
// column of the products tree opens and closes the node, and the other-major-items toolbar
// buttons are as tall as their icon and caption need.
#include "FormTestKit.h"
#include "MemberPackageFixture.h"

#include "client/UReptDataProduct.h"
#include "client/UReptDataStatus.h"
#include "grid/DBGridEh.h"
#include "platform/gridpack/GridDataLinkEh.h"

#include <QApplication>
#include <QCursor>
#include <QToolBar>
#include <QToolButton>

namespace {

// A double click on the name of the node in `row`, right of its expand box, in the frozen column.
void DoubleClickName(TDBGridEh *grid, int row)
{
    QWidget *frozen = grid->FrozenView()->viewport();
    const QRect cell = grid->CellRect(row, 0);
    ASSERT_FALSE(cell.isEmpty());
    const QPoint at(cell.right() - 10, cell.center().y());
    QCursor::setPos(grid->mapToGlobal(at));
    QTest::mouseDClick(frozen, Qt::LeftButton, {}, frozen->mapFrom(grid, at));
}

} // namespace

TEST_F(MemberPackageTest, DoubleClickOnTheFrozenNameColumnTogglesTheNode)
{
    auto form = formtest::Open(FrmReptDataProduct);
    TDBGridEh *grid = form->DBGrid_Product_Data;
    ASSERT_GT(grid->FrozenCols(), 0);
    GridDataLinkEh *link = grid->DataLink();
    int row = -1;
    for (int r = 0; r < grid->RowCount() && row < 0; ++r)
        if (link->HasChildren(r))
            row = r;
    ASSERT_GE(row, 0);
    grid->GotoRow(row);
    const bool expanded = link->Expanded(row);
    DoubleClickName(grid, row);
    EXPECT_NE(link->Expanded(row), expanded);
    formtest::Close(form, FrmReptDataProduct);
}

TEST_F(MemberPackageTest, DoubleClickOnTheFrozenNameColumnKeepsTheNodeCurrentWhenTheRowsScroll)
{
    auto form = formtest::Open(FrmReptDataProduct);
    TDBGridEh *grid = form->DBGrid_Product_Data;
    GridDataLinkEh *link = grid->DataLink();
    // The last node with children: folding it near the end scrolls the rows under the cursor.
    int row = -1;
    for (int r = grid->RowCount() - 1; r >= 0 && row < 0; --r)
        if (link->HasChildren(r) && link->Expanded(r))
            row = r;
    ASSERT_GE(row, 0);
    grid->GotoRow(grid->RowCount() - 1);
    QApplication::processEvents();
    grid->GotoRow(row);
    QApplication::processEvents();
    DoubleClickName(grid, row);
    QApplication::processEvents();
    EXPECT_FALSE(link->Expanded(row));
    // The member folded this product group; the row to edit is still that group, not the
    // product that slid under the mouse.
    EXPECT_EQ(link->CurrentRow(), row);
    formtest::Close(form, FrmReptDataProduct);
}

TEST_F(MemberPackageTest, OtherMajorItemsToolbarCaptionsAreWhole)
{
    auto form = ui::CreateForm<TFrmReptDataStatus>();
    FrmReptDataStatus = form.get();
    form->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(form.get()));
    const QList<QToolButton *> buttons = form->ToolBar1->findChildren<QToolButton *>(QRegularExpression("^Btn_"));
    ASSERT_FALSE(buttons.isEmpty());
    for (QToolButton *b : buttons) {
        EXPECT_GE(b->height(), b->sizeHint().height()) << b->objectName().toStdString();
        EXPECT_GE(b->width(), b->sizeHint().width()) << b->objectName().toStdString();
        EXPECT_LE(b->geometry().bottom(), form->ToolBar1->contentsRect().bottom()) << b->objectName().toStdString();
    }
    form.reset();
    FrmReptDataStatus = nullptr;
}
