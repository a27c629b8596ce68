// Form and grid set-up of the data module: layout file names and round trip, the row height
// clamp, captions from the caption table, column formats, the tree view with its node images
// and double-click toggling, and a tree whose parent chain runs in a circle.
#include "DataModuleFixture.h"
#include "common/ProductTreeFixture.h"

#include "grid/DBGridEh.h"
#include "platform/gridpack/TitleHeaderEh.h"
#include "platform/ui/TDBNumberEditEh.h"
#include "platform/ui/TForm.h"

#include <QCursor>
#include <QFile>
#include <QFileInfo>
#include <QHeaderView>
#include <QLabel>
#include <QTest>
#include <QVBoxLayout>

#include <sys/stat.h>
#include <unistd.h>

namespace {

// A form holding one grid over a products table.
struct GridForm
{
    // Form and grid names are set because the layout file name is derived from them. The grid is
    // parented to the form, which deletes it. The three product columns give the layout something
    // to save.
    explicit GridForm(const QString &formName, const QString &gridName, ProductTree &data)
    {
        form.SetName(formName);
        grid = new TDBGridEh(&form);
        grid->SetName(gridName);
        grid->SetDataSource(&data.ds);
        for (const char *f : {"ProductName", "SalesCount", "SalesValue"})
            grid->Columns().Add()->FieldName = QString::fromLatin1(f);
        (new QVBoxLayout(&form))->addWidget(grid);
        form.resize(800, 400);
    }
    TForm form;
    TDBGridEh *grid;
};

class GridSetupTest : public DataModuleTest
{
protected:
    // Deletes every file handed to Remember, so one test's saved layout never reaches another.
    void TearDown() override
    {
        for (const QString &f : written)
            QFile::remove(f);
        DataModuleTest::TearDown();
    }
    // Records the path for deletion in TearDown and removes any file already there, so LoadCnfg
    // first sees no layout and applies its defaults.
    QString Remember(const QString &file)
    {
        written << file;
        QFile::remove(file);
        return file;
    }
    QStringList written;
};

} // namespace

// Each form and grid name pair yields a fixed 32-character file name, kept in a folder named temp.
TEST_F(GridSetupTest, LayoutFilesAreNamedByTheDigestOfFormGridAndTag)
{
    struct Case
    {
        const char *form, *grid, *digest;
    } cases[] = {
        {"FrmReptCust", "DBGridEh1", "13983B162E3D9BFD05AE7B0F75F33DCA"},
        {"FrmReptCustLink", "DBGrid_Link_Data", "77D40B4DB172EB80F1AD827780C0C7E4"},
        {"FrmReptDataParam", "DBGrid_Param_Data", "D9F656BC87795888E3C1C855B5835C6D"},
        {"FrmReptDataProduct", "DBGrid_Product_Data", "507416E39A632927FD84FCEDE8BB4780"},
        {"FrmReptDataStatus", "DBGrid_Status_Data", "923905B0E64DB5AFB42E98ADAE976A6E"},
    };
    ProductTree data(ProductTree::Sample());
    for (const Case &c : cases) {
        GridForm f(QString::fromLatin1(c.form), QString::fromLatin1(c.grid), data);
        const QFileInfo file(DM->GridLayoutFileName(f.grid));
        EXPECT_EQ(file.fileName(), QString::fromLatin1(c.digest)) << c.form;
        EXPECT_EQ(file.dir().dirName(), QStringLiteral("temp"));
    }
}

// The first form saves changed widths and row height. A second form with the same names then loads
// them, which proves the file, not the defaults, is used.
TEST_F(GridSetupTest, WidthsAndRowHeightRoundTripThroughTheLayoutFile)
{
    ProductTree data(ProductTree::Sample());
    QString file;
    {
        GridForm f(QStringLiteral("FrmReptDataProduct"), QStringLiteral("DBGrid_Product_Data"), data);
        file = Remember(DM->GridLayoutFileName(f.grid));
        DM->LoadCnfg(&f.form);
        // No file yet: row height 26, the product name 300 wide.
        EXPECT_EQ(f.grid->RowHeight(), 26);
        EXPECT_EQ(f.grid->Columns()[0]->Width, 300);
        f.grid->Columns()[0]->Width = 211;
        f.grid->Columns()[2]->Width = 97;
        f.grid->SetRowHeight(40);
        DM->SaveCnfg(&f.form);
        EXPECT_TRUE(QFileInfo::exists(file));
    }
    GridForm g(QStringLiteral("FrmReptDataProduct"), QStringLiteral("DBGrid_Product_Data"), data);
    DM->LoadCnfg(&g.form);
    EXPECT_EQ(g.grid->Columns()[0]->Width, 211); // from the file, not the 300 default
    EXPECT_EQ(g.grid->Columns()[2]->Width, 97);
    EXPECT_EQ(g.grid->RowHeight(), 40);
}

// A FIFO sits where the layout file belongs. Opening it to read would block with no writer, so
// alarm(30) ends the process if LoadCnfg or SaveCnfg ever does that. Both must treat the path as
// no file.
TEST_F(GridSetupTest, FifoAtTheLayoutPathCountsAsNoFile)
{
    ProductTree data(ProductTree::Sample());
    GridForm f(QStringLiteral("FrmReptDataProduct"), QStringLiteral("DBGrid_Product_Data"), data);
    // A tag of its own names a layout file of its own: the other tests of this grid, running beside this one
    // in the same program folder, save theirs under the grid's usual name.
    f.grid->Tag = 7107;
    const QString file = Remember(DM->GridLayoutFileName(f.grid));
    ASSERT_EQ(::mkfifo(QFile::encodeName(file).constData(), 0600), 0);
    ::alarm(30); // a reader that opened the FIFO would wait for ever
    DM->LoadCnfg(&f.form);
    EXPECT_EQ(f.grid->RowHeight(), 26);
    EXPECT_EQ(f.grid->Columns()[0]->Width, 300);
    DM->SaveCnfg(&f.form);
    ::alarm(0);
    EXPECT_FALSE(QFileInfo(file).isFile()); // and nothing was written in its place
}

// Each raw height is written straight into a layout file with SaveGridLayoutIni, and LoadCnfg then
// restores it. Values below 18 become 18, values above 88 become 88, and values in between are
// kept. For example, 10 becomes 18 and 120 becomes 88.
TEST_F(GridSetupTest, RestoredRowHeightIsClampedTo18Through88)
{
    const int cases[][2] = {{10, 18}, {17, 18}, {18, 18}, {87, 87}, {88, 88}, {120, 88}};
    ProductTree data(ProductTree::Sample());
    for (const auto &c : cases) {
        GridForm f(QStringLiteral("FrmReptDataParam"), QStringLiteral("DBGrid_Param_Data"), data);
        const QString file = Remember(DM->GridLayoutFileName(f.grid));
        f.grid->SetRowHeight(c[0]);
        f.grid->SaveGridLayoutIni(file, f.grid->Name(), true);
        DM->LoadCnfg(&f.form);
        EXPECT_EQ(f.grid->RowHeight(), c[1]) << c[0];
        EXPECT_EQ(f.grid->RowLines(), 0);
    }
}

TEST_F(GridSetupTest, FixedLookOptionsAndPanels)
{
    ProductTree data(ProductTree::Sample());
    GridForm f(QStringLiteral("FrmReptCust"), QStringLiteral("DBGridEh1"), data);
    Remember(DM->GridLayoutFileName(f.grid));
    DM->LoadCnfg(&f.form);
    // The two option sets are compared as whole bit values.
    EXPECT_EQ(f.grid->Options().ToInt(), 4860u);
    EXPECT_EQ(f.grid->OptionsEh().ToInt(), 10306401u);
    EXPECT_TRUE(f.grid->ReadOnly());
    EXPECT_TRUE(f.grid->SortLocal);
    EXPECT_TRUE(f.grid->SearchPanel.Enabled);
    EXPECT_TRUE(f.grid->HorzScrollBar.ExtraPanel.Visible);
    EXPECT_EQ(f.grid->IndicatorParams.RecNoShowStep, 1);
    EXPECT_EQ(f.grid->TitleParams.RowLines, 2);
    // Every column gets a centred title button and a minimum width of at least 40. Every column
    // except ProductName gets the "#,##0.###" format.
    for (TColumnEh *c : f.grid->Columns()) {
        EXPECT_EQ(c->Title.Alignment, taCenter);
        EXPECT_TRUE(c->Title.TitleButton);
        EXPECT_GE(c->MinWidth, 40);
        EXPECT_EQ(c->DisplayFormat,
                  c->FieldName == QStringLiteral("ProductName") ? QString() : QStringLiteral("#,##0.###"));
    }
}

// LoadCnfg sets each field's DisplayLabel from the caption table by field name, and the lower-case
// custname is matched too. A label the form already gave (QQNumber) is kept. A name missing from
// the table keeps the field name as its label.
TEST_F(GridSetupTest, CaptionsComeFromTheCaptionTableUnlessTheFormGaveOne)
{
    RowsProvider source;
    TMemTableEh table(QStringLiteral("MMMain_"));
    table.AddField(QStringLiteral("CustCount"), ftInteger);
    table.AddField(QStringLiteral("custname"), ftWideString, 256);
    table.AddField(QStringLiteral("QQNumber"), ftWideString, 64);
    table.AddField(QStringLiteral("CollectionPercentage"), ftBCD);
    table.AddField(QStringLiteral("Unlisted"), ftWideString, 8);
    table.FieldByName(QStringLiteral("QQNumber"))->SetDisplayLabel(QStringLiteral("腾讯号"));
    TDataSource ds;
    ds.SetDataSet(&table);
    TForm form;
    form.SetName(QStringLiteral("FrmCaptions"));
    auto *grid = new TDBGridEh(&form);
    grid->SetName(QStringLiteral("DBGridCaptions"));
    grid->SetDataSource(&ds);
    grid->Columns().Add()->FieldName = QStringLiteral("CollectionPercentage");
    Remember(DM->GridLayoutFileName(grid));
    DM->LoadCnfg(&form);
    EXPECT_EQ(table.FieldByName(QStringLiteral("CustCount"))->DisplayLabel(), QStringLiteral("会员数量"));
    EXPECT_EQ(table.FieldByName(QStringLiteral("custname"))->DisplayLabel(), QStringLiteral("会员名称"));
    EXPECT_EQ(table.FieldByName(QStringLiteral("QQNumber"))->DisplayLabel(), QStringLiteral("腾讯号"));
    EXPECT_EQ(table.FieldByName(QStringLiteral("Unlisted"))->DisplayLabel(), QStringLiteral("Unlisted"));
    // A name format wins over the decimal type's.
    EXPECT_EQ(grid->Columns()[0]->DisplayFormat, QStringLiteral("#,##0.##%"));
    EXPECT_EQ(grid->Columns()[0]->TitleCaption(), QStringLiteral("收缴率"));
}

// Only the edit with a tag other than 1 gets a label. The label is placed at the edit's x and 20
// pixels above it (80 becomes 60), with each "|" of the caption shown as ".".
TEST_F(GridSetupTest, EditsGetCaptionLabelsAboveThemExceptTagOne)
{
    ProductTree data(ProductTree::Sample());
    GridForm f(QStringLiteral("FrmLabels"), QStringLiteral("DBGridLabels"), data);
    Remember(DM->GridLayoutFileName(f.grid));
    auto *panel = new QWidget(&f.form);
    panel->setGeometry(0, 0, 600, 200);
    data.table.FieldByName(QStringLiteral("SalesCount"))->SetDisplayLabel(QStringLiteral("本年内销|数量|台/套"));
    auto *labelled = new TDBNumberEditEh(panel);
    labelled->setGeometry(50, 80, 120, 24);
    labelled->SetDataSource(&data.ds);
    labelled->SetDataField(QStringLiteral("SalesCount"));
    labelled->Tag = 2; // Tag 2 concerns the required-field check only
    auto *plain = new TDBNumberEditEh(panel);
    plain->SetDataSource(&data.ds);
    plain->SetDataField(QStringLiteral("SalesValue"));
    plain->Tag = 1;
    DM->LoadCnfg(&f.form);
    const QList<QLabel *> labels = panel->findChildren<QLabel *>();
    ASSERT_EQ(labels.size(), 1);
    EXPECT_EQ(labels[0]->text(), QStringLiteral("本年内销.数量.台/套"));
    EXPECT_EQ(labels[0]->x(), 50);
    EXPECT_EQ(labels[0]->y(), 60);
}

TEST_F(GridSetupTest, TreeViewNodeImagesAndDoubleClickToggling)
{
    ProductTree data(ProductTree::Sample());
    GridForm f(QStringLiteral("FrmReptDataProduct"), QStringLiteral("DBGrid_Tree"), data);
    Remember(DM->GridLayoutFileName(f.grid));
    DM->LoadCnfg(&f.form);
    // Styling as a tree returns true and switches off row lines, multi-select and column moving.
    EXPECT_TRUE(DM->DBGridEH_TreeView_Style(f.grid, QStringLiteral("ProductName")));
    EXPECT_FALSE(f.grid->Options().Contains(dgRowLines));
    EXPECT_FALSE(f.grid->Options().Contains(dgMultiSelect));
    EXPECT_FALSE(f.grid->OptionsEh().Contains(dghColumnMove));
    data.table.Open();
    f.form.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&f.form));

    auto image = [&](int row) { return f.grid->CellParams(row, 0).ImageIndex; };
    EXPECT_EQ(image(0), 44);                            // expanded heading
    EXPECT_EQ(image(2), 45);                            // leaf
    EXPECT_EQ(f.grid->CellParams(0, 1).ImageIndex, -1); // other columns get no image
    data.table.SetRecNo(1);
    // Double-click on a data cell of the heading collapses it; again expands it.
    auto dblClickAt = [&](QPoint pos) {
        QCursor::setPos(f.grid->mapToGlobal(pos));
        DM->DBGridEH_TreeNode_DbClick(f.grid);
    };
    const QPoint cell = f.grid->CellRect(0, 1).center();
    // Collapsing the heading in row 0 hides its descendants, so six visible rows become three, and
    // its image changes from 44 to 43.
    dblClickAt(cell);
    EXPECT_EQ(f.grid->RowCount(), 3);
    EXPECT_EQ(image(0), 43);
    dblClickAt(cell);
    EXPECT_EQ(f.grid->RowCount(), 6);
    // The title row and the indicator column toggle nothing; neither does a row in edit.
    dblClickAt(f.grid->TitleHeader()->mapTo(f.grid, QPoint(60, 5)));
    dblClickAt(f.grid->View()->verticalHeader()->mapTo(f.grid, QPoint(3, 5)));
    EXPECT_EQ(f.grid->RowCount(), 6);
    // While the table is in edit state, double-clicking toggles nothing.
    data.table.Edit();
    dblClickAt(cell);
    EXPECT_EQ(f.grid->RowCount(), 6);
    data.table.Cancel();
    // A second styling keeps the handler the column has.
    bool own = false;
    f.grid->Columns()[0]->OnGetCellParams = [&own](TColumnEh *, bool, TColCellParamsEh &) { own = true; };
    // Restyling leaves the column's existing OnGetCellParams in place; CellParams below shows it
    // still runs.
    DM->DBGridEH_TreeView_Style(f.grid, QStringLiteral("ProductName"));
    f.grid->CellParams(0, 0);
    EXPECT_TRUE(own);
}

TEST_F(GridSetupTest, NodePathRunsFromTheTopAndACycleNeverHangs)
{
    ProductTree data(ProductTree::Sample());
    data.table.Open();
    data.table.Locate(QStringLiteral("ProductCode"), 4);
    // Record 4's path is built from the top ancestor down, joined by the given separator.
    EXPECT_EQ(DM->DS_Get_NodePath(&data.table, QStringLiteral("ProductName"), QLatin1Char('\\')),
              QStringLiteral("电焊机\\弧焊机\\埋弧焊机"));
    data.table.Close();

    // 11 -> 12 -> 13 -> 11: a parent chain in a circle, as a damaged package might hold.
    ProductTree cyclic({{11, 13, "甲", true, "", ""},
                        {12, 11, "乙", true, "", ""},
                        {13, 12, "丙", false, "1", "1"},
                        {14, 0, "丁", false, "2", "2"}});
    GridForm f(QStringLiteral("FrmReptDataProduct"), QStringLiteral("DBGrid_Cycle"), cyclic);
    Remember(DM->GridLayoutFileName(f.grid));
    DM->LoadCnfg(&f.form);
    DM->DBGridEH_TreeView_Style(f.grid, QStringLiteral("ProductName"));
    ASSERT_TRUE(DM->DS_DO_DBLoad(&cyclic.table));
    // Loading the circular tree still succeeds, and all four records show.
    EXPECT_EQ(cyclic.table.RecordCount(), 4); // every record still shows
    for (int r = 0; r < f.grid->RowCount(); ++r) {
        cyclic.table.SetRecNo(r + 1);
        const QString path = DM->DS_Get_NodePath(&cyclic.table, QStringLiteral("ProductName"), QLatin1Char('\\'));
        // No path may hold more than three separators, that is more than four names. The walk up
        // the circular parent chain must therefore stop, and CellParams on each row must return.
        EXPECT_LE(path.count(QLatin1Char('\\')), 3) << path.toStdString();
        f.grid->CellParams(r, 0);
    }
}
