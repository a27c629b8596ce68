// Ctrl+F on every visible grid of the client's forms opens the grids' find dialog with the
// grid's visible columns, the node row only for the products tree, and each grid's history
// in its own file; a search that finds nothing says so.
#include "FormTestKit.h"
#include "MemberPackageFixture.h"

#include "client/UReptCustLink.h"
#include "client/UReptDataParam.h"
#include "client/UReptDataProduct.h"
#include "client/UReptDataStatus.h"
#include "grid/DBGridEh.h"
#include "grid/DBGridEhFindDlgs.h"
#include "platform/ui/TDBLookupComboboxEh.h"

#include <QComboBox>
#include <QFile>
#include <QPushButton>

namespace {

// Each test opens a client form and presses Ctrl+F on one of its grids, while a modal-form hook
// inspects and drives the find dialog that appears.
class GridFindKeyTest : public MemberAppFolderTest
{
protected:
    // Records what the hook saw. If no find dialog was shown, it keeps its defaults, and opened
    // stays false.
    struct Seen
    {
        bool opened = false;
        QString caption;
        QStringList columns;
        bool treeRow = false;
    };
    // The hook is installed before the key press because the dialog runs modally and would
    // otherwise block. It reads the caption, the cbFindIn entries and the visibility of the
    // tree-range row. It then runs each search in order with Find(false) and cancels. Forms other
    // than the find dialog get mrNone.
    static Seen PressCtrlF(TDBGridEh *grid, const QStringList &searches = {})
    {
        Seen seen;
        ui::ScopedModalFormHook hook([&](TForm &form) {
            auto *dlg = dynamic_cast<TDBGridEhFindDlg *>(&form);
            if (!dlg)
                return mrNone;
            seen.opened = true;
            seen.caption = dlg->Caption();
            for (int i = 0; i < dlg->cbFindIn->count(); ++i)
                seen.columns << dlg->cbFindIn->itemText(i);
            seen.treeRow = dlg->dbcTreeFindRange->isVisible();
            for (const QString &search : searches) {
                dlg->cbText->setEditText(search);
                dlg->Find(false);
            }
            dlg->bCancel->click();
            return mrCancel;
        });
        // Focus is given to the grid's view so the key press reaches the grid.
        grid->View()->setFocus();
        QTest::keyClick(grid->View(), Qt::Key_F, Qt::ControlModifier);
        return seen;
    }
    // The expected cbFindIn contents: the titles of visible columns in Columns() order, with
    // "<All>" last.
    static QStringList VisibleTitles(TDBGridEh *grid)
    {
        QStringList out;
        for (TColumnEh *c : grid->Columns())
            if (c->Visible)
                out << c->TitleCaption();
        return out << QStringLiteral("<All>");
    }
};

} // namespace

TEST_F(GridFindKeyTest, ParametersGridWithItsOwnHistoryFile)
{
    auto form = formtest::Open(FrmReptDataParam);
    const Seen seen = PressCtrlF(form->DBGrid_Param_Data, {QStringLiteral("人员")});
    EXPECT_TRUE(seen.opened);
    EXPECT_EQ(seen.caption, QStringLiteral("查找..."));
    EXPECT_EQ(seen.columns, VisibleTitles(form->DBGrid_Param_Data));
    EXPECT_FALSE(seen.treeRow);
    formtest::Close(form, FrmReptDataParam);
    // After the form is closed, the grid's own history file in app/temp holds the one search
    // typed, ended by CRLF.
    QFile history(dir.filePath(QStringLiteral("app/temp/AD263CF6DE9CC18394EC9EDAA7B2CF83")));
    ASSERT_TRUE(history.open(QIODevice::ReadOnly));
    EXPECT_EQ(history.readAll(), QStringLiteral("人员\r\n").toUtf8());
}

TEST_F(GridFindKeyTest, ProductsTreeShowsTheNodeRow)
{
    auto form = formtest::Open(FrmReptDataProduct);
    const Seen seen = PressCtrlF(form->DBGrid_Product_Data);
    EXPECT_TRUE(seen.opened);
    EXPECT_EQ(seen.columns, VisibleTitles(form->DBGrid_Product_Data));
    EXPECT_TRUE(seen.treeRow);
    formtest::Close(form, FrmReptDataProduct);
}

TEST_F(GridFindKeyTest, ContactsAndStatusGrids)
{
    {
        auto form = formtest::Open(FrmReptCustLink);
        const Seen seen = PressCtrlF(form->DBGrid_Link_Data);
        EXPECT_TRUE(seen.opened);
        EXPECT_EQ(seen.columns, VisibleTitles(form->DBGrid_Link_Data));
        EXPECT_FALSE(seen.treeRow);
        formtest::Close(form, FrmReptCustLink);
    }
    // The status form is created directly rather than through formtest::Open. Its root table is
    // loaded and root key 1 is chosen before the grid is searched. The global pointer is set for
    // the form's lifetime and cleared after reset.
    auto form = ui::CreateForm<TFrmReptDataStatus>();
    FrmReptDataStatus = form.get();
    DM->DS_DO_DBLoad(DM->MM_HY_Status_Root_.get());
    form->show();
    form->DBRootCode->SetKeyValue(1);
    const Seen seen = PressCtrlF(form->DBGrid_Status_Data);
    EXPECT_TRUE(seen.opened);
    EXPECT_EQ(seen.columns, VisibleTitles(form->DBGrid_Status_Data));
    form.reset();
    FrmReptDataStatus = nullptr;
}

TEST_F(GridFindKeyTest, ASearchWithoutAHitSaysSoAndKeepsTheRecord)
{
    auto form = formtest::Open(FrmReptCustLink);
    const int before = form->MMMain_->RecNo();
    // The second search has blanks around the same text. Both boxes show the text without them,
    // and neither search moves the record.
    PressCtrlF(form->DBGrid_Link_Data, {QStringLiteral("没有这个人"), QStringLiteral("  没有这个人 ")});
    EXPECT_EQ(form->MMMain_->RecNo(), before);
    ASSERT_EQ(boxes.Requests().size(), 2u);
    for (const ui::MessageBoxRequest &box : boxes.Requests()) {
        EXPECT_EQ(box.text, QStringLiteral("没有找到与[没有这个人]匹配的记录！"));
        EXPECT_EQ(box.caption, QStringLiteral("系统提示"));
        EXPECT_EQ(box.icon, ui::MessageIcon::Information);
    }
    // A hit shows nothing; pressing on past the last hit says there are no more.
    const QString name = formtest::FieldText(form->MMMain_.get(), "LinkName");
    form->MMMain_->Last();
    PressCtrlF(form->DBGrid_Link_Data, {name});
    EXPECT_EQ(formtest::FieldText(form->MMMain_.get(), "LinkName"), name);
    EXPECT_EQ(boxes.Requests().size(), 2u);
    // Two searches in one dialog: the first lands on the record, and the second adds one box
    // saying there are no more matches.
    PressCtrlF(form->DBGrid_Link_Data, {name, name});
    EXPECT_EQ(formtest::FieldText(form->MMMain_.get(), "LinkName"), name);
    ASSERT_EQ(boxes.Requests().size(), 3u);
    EXPECT_EQ(boxes.Requests()[2].text, QStringLiteral("没有更多与[%1]匹配的记录！").arg(name));
    formtest::Close(form, FrmReptCustLink);
}
