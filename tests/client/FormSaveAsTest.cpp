// The data module's save-as on a real form's grid: the workbook choice goes through the grid's
// workbook export, which asks once about an existing file, saves one workbook and opens it once.
#include "FormTestKit.h"
#include "MemberPackageFixture.h"
#include "common/FakeDesktop.h"
#include "common/TestHooks.h"
#include "common/XlsxReader.h"

#include "client/UReptDataParam.h"
#include "grid/DBGridEh.h"

#include <QDir>
#include <QFile>

namespace {

class FormSaveAsTest : public MemberAppFolderTest
{
};

} // namespace

TEST_F(FormSaveAsTest, WorkbookOnTheParametersGridAsksOnceAndOpensOnce)
{
    auto form = formtest::Open(FrmReptDataParam);
    TDBGridEh *grid = form->DBGrid_Param_Data;
    ASSERT_GT(grid->RowCount(), 0);
    ui::FileDialogRecorder dialogs;
    shelltest::FakeDesktop desktop;
    const QString book = dir.filePath(QStringLiteral("book.xlsx"));

    // A new file: no question, one workbook, opened once.
    dialogs.Answer(ui::FileDialogResult{book, 5});
    EXPECT_TRUE(DM->DBGridEH_SaveAs(grid, true, QString(), true));
    EXPECT_TRUE(boxes.Texts().isEmpty());
    EXPECT_EQ(desktop.opened, QStringList{book});
    const xlsxtest::Sheet sheet = xlsxtest::ReadSheet(book);
    EXPECT_FALSE(sheet.cells.isEmpty());

    // Again onto the same file: asked once, replaced, opened once more; no other file appears.
    boxes.Answer(ui::IDYES);
    dialogs.Answer(ui::FileDialogResult{book, 5});
    EXPECT_TRUE(DM->DBGridEH_SaveAs(grid, true, QString(), true));
    EXPECT_EQ(boxes.Texts(), QStringList{"文件已经存在，是否覆盖该文件！"});
    EXPECT_EQ(desktop.opened, (QStringList{book, book}));
    QStringList workbooks = QDir(dir.path()).entryList({QStringLiteral("*.xls*")}, QDir::Files);
    EXPECT_EQ(workbooks, QStringList{"book.xlsx"});

    // Declined: nothing written or opened, False.
    boxes.Answer(ui::IDNO);
    dialogs.Answer(ui::FileDialogResult{book, 5});
    EXPECT_FALSE(DM->DBGridEH_SaveAs(grid, true, QString(), true));
    EXPECT_EQ(desktop.opened.size(), 2);
    formtest::Close(form, FrmReptDataParam);
}
