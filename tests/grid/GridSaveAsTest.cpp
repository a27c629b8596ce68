// The grid's save-as family: the file-name procedure (dialogs, extension, cleaned name, the
// question before replacing), the selection of any kind in the text exports, the workbook path
// with its one question and one opening, and refusals with their messages.
#include "GridRowsFixture.h"
#include "common/FakeDesktop.h"
#include "common/TestFiles.h"
#include "common/TestHooks.h"
#include "common/UnreadFifo.h"
#include "common/XlsxReader.h"

#include "grid/DBGridEh.h"
#include "grid/DBGridEhSaveAs.h"
#include "grid/DBGridEhToExcel.h"
#include "grid/GridColorIni.h"
#include "platform/gridpack/GridExportEh.h"
#include "platform/gridpack/GridSelectionEh.h"
#include "platform/text/UserError.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <functional>

namespace {

using namespace gridsaveas;

using filetest::ReadAll;
using filetest::WriteFile;

TEST(SaveAsNames, ExtensionAndCleanedNamePart)
{
    struct Case
    {
        const char *given;
        ExportKind kind;
        const char *expected;
    } cases[] = {
        {"/out/report", ekText, "/out/report.txt"},
        {"/out/reporttxt", ekText, "/out/reporttxt"},
        {"/out/a.TXT", ekText, "/out/a.TXT"},
        {"/out/a.htm", ekHTML, "/out/a.htm.html"},
        {"/out/book", ekExcel, "/out/book.xls"},
        {"/out/book.xlsx", ekExcel, "/out/book.xlsx"},
        {"/out/book.XLS", ekExcel, "/out/book.XLS"},
        // The folder keeps its name: it is where the member chose to write.
        {"/out/[2013]/a<b>?.txt", ekText, "/out/[2013]/a《b》.txt"},
        {"/out/[x]|*y", ekCSV, "/out/【x】y.csv"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(CleanFileName(CompleteExtension(QString::fromUtf8(c.given), c.kind)), QString::fromUtf8(c.expected))
            << c.given;
}

class GridSaveAsTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(tmp.isValid());
        grid.resize(600, 300);
        grid.SetDataSource(&data.ds);
        const char *fields[][2] = {{"Code", "编号"}, {"Grp", "分组|名称"}, {"Amount", "金额"}};
        for (const auto &f : fields) {
            TColumnEh *c = grid.Columns().Add();
            c->FieldName = QString::fromLatin1(f[0]);
            c->Title.Caption = QString::fromUtf8(f[1]);
        }
        data.table.Open();
    }
    QString Path(const char *name) const { return tmp.filePath(QString::fromUtf8(name)); }

    QTemporaryDir tmp;
    GridRows data{{{1, "甲, \"一\"", "1.5", {}}, {2, "乙\n二", "2", {}}, {3, "丙", "3", {}}, {4, "丁", "4", {}}}};
    TDBGridEh grid;
    ui::MessageBoxRecorder boxes;
    ui::FileDialogRecorder dialogs;
    shelltest::FakeDesktop desktop;
};

TEST_F(GridSaveAsTest, SelectionOfAnyKindOrAllRows)
{
    // Nothing selected and not all rows: told so, nothing written.
    EXPECT_FALSE(grid.EX_SaveToFile_TXT(Path("none.txt"), false, false));
    EXPECT_EQ(boxes.Texts(), QStringList{"请先选取要操作的单元格！"});
    EXPECT_FALSE(QFile::exists(Path("none.txt")));

    struct Case
    {
        const char *name;
        std::function<void(GridSelectionEh &)> select;
        const char *expected; // the lines after the byte-order mark
    } cases[] = {
        {"rows.txt", [](GridSelectionEh &s) { s.SelectRow(3), s.SelectRow(1); },
         "编号\t分组.名称\t金额\r\n2\t乙 二\t2\r\n4\t丁\t4\r\n"},
        {"rect.txt", [](GridSelectionEh &s) { s.SelectRectangle(2, 1, 1, 2); },
         "分组.名称\t金额\r\n乙 二\t2\r\n丙\t3\r\n"},
        {"cols.txt", [](GridSelectionEh &s) { s.ToggleColumn(2); }, "金额\r\n1.5\r\n2\r\n3\r\n4\r\n"},
    };
    for (const Case &c : cases) {
        grid.Selection().Clear();
        c.select(grid.Selection());
        ASSERT_TRUE(grid.EX_SaveToFile_TXT(Path(c.name), false, false)) << c.name;
        EXPECT_EQ(ReadAll(Path(c.name)), "\xEF\xBB\xBF" + QByteArray(c.expected)) << c.name;
    }
    // All rows whatever is selected.
    ASSERT_TRUE(grid.EX_SaveToFile_TXT(Path("all"), true, true));
    EXPECT_TRUE(ReadAll(Path("all.txt")).contains("4\t丁\t4\r\n"));
    EXPECT_EQ(desktop.opened, QStringList{Path("all.txt")});
}

TEST_F(GridSaveAsTest, DialogsWhenNoFolderIsGiven)
{
    // A bare name: the kind's own dialog proposes it; an empty one proposes "未命名".
    dialogs.Answer(ui::FileDialogResult{Path("chosen"), 1});
    EXPECT_TRUE(grid.EX_SaveToFile_CSV(QStringLiteral("report"), true, false));
    dialogs.Answer(std::nullopt);
    EXPECT_FALSE(grid.EX_SaveToFile_CSV(QStringLiteral("  "), true, false));
    ASSERT_EQ(dialogs.Requests().size(), 2u);
    EXPECT_EQ(dialogs.Requests()[0].title, QStringLiteral("另存为csv文件"));
    EXPECT_EQ(dialogs.Requests()[0].filter, QStringLiteral("csv|*.csv"));
    EXPECT_EQ(dialogs.Requests()[0].fileName, QStringLiteral("report"));
    EXPECT_EQ(dialogs.Requests()[1].fileName, QStringLiteral("未命名.csv"));
    EXPECT_TRUE(QFile::exists(Path("chosen.csv")));

    // The first dialog of EX_SaveToFile picks the kind; HTML files end in "html".
    dialogs.Answer(ui::FileDialogResult{Path("page"), 3});
    EXPECT_TRUE(grid.EX_SaveToFile(true, QString(), false));
    EXPECT_EQ(dialogs.Requests()[2].fileName, QStringLiteral("未命名"));
    EXPECT_EQ(dialogs.Requests()[2].filterIndex, 5);
    EXPECT_TRUE(ReadAll(Path("page.html")).contains("<td>乙<br>二</td>"));
    // Cancelled: False without a word; a chosen name without folder is refused.
    dialogs.Answer(std::nullopt);
    EXPECT_FALSE(grid.EX_SaveToFile(true, QString(), false));
    EXPECT_TRUE(boxes.Texts().isEmpty());
    dialogs.Answer(ui::FileDialogResult{QStringLiteral("nofolder"), 1});
    EXPECT_FALSE(grid.EX_SaveToFile(true, QString(), false));
    EXPECT_EQ(boxes.Texts(), QStringList{"无效的文件名称，操作被取消！"});
}

TEST_F(GridSaveAsTest, ExistingFilesAreReplacedOnlyAfterYesAndOnlyWhenFree)
{
    WriteFile(Path("old.rtf"), "old");
    boxes.Answer(ui::IDNO);
    EXPECT_FALSE(grid.EX_SaveToFile_RTF(Path("old.rtf"), true, false));
    EXPECT_EQ(ReadAll(Path("old.rtf")), "old");
    boxes.Answer(ui::IDYES);
    EXPECT_TRUE(grid.EX_SaveToFile_RTF(Path("old.rtf"), true, false));
    EXPECT_TRUE(ReadAll(Path("old.rtf")).startsWith("{\\rtf1"));
    EXPECT_EQ(boxes.Texts(), (QStringList{"文件已经存在，是否覆盖该文件！", "文件已经存在，是否覆盖该文件！"}));

    // Open in an office program: told so, the old file stays whole.
    WriteFile(Path(".~lock.old.rtf#"), "lock");
    boxes.Answer(ui::IDYES);
    EXPECT_FALSE(grid.EX_SaveToFile_RTF(Path("old.rtf"), true, false));
    EXPECT_EQ(boxes.Texts().last(), QStringLiteral("文件正在使用中，操作被取消！"));
    EXPECT_TRUE(ReadAll(Path("old.rtf")).startsWith("{\\rtf1"));
}

TEST_F(GridSaveAsTest, UnwritableFolderIsReported)
{
    EXPECT_FALSE(grid.EX_SaveToFile_CSV(Path("no/such/folder/a.csv"), true, true));
    ASSERT_EQ(boxes.Requests().size(), 1u);
    EXPECT_EQ(boxes.Requests()[0].icon, ui::MessageIcon::Error);
    EXPECT_EQ(boxes.Requests()[0].caption, QStringLiteral("系统提示"));
    EXPECT_TRUE(desktop.opened.isEmpty());
}

// A pipe under the chosen name is refused with its cause before the question about replacing it, and is
// never opened (with no reader it would hold the program) nor replaced.
TEST_F(GridSaveAsTest, APipeUnderTheNameIsRefusedAtOnce)
{
    const struct
    {
        const char *name;
        std::function<bool(TDBGridEh &, const QString &)> save;
    } cases[] = {
        {"管道.csv", [](TDBGridEh &g, const QString &f) { return g.EX_SaveToFile_CSV(f, true, true); }},
        {"管道.xlsx", [](TDBGridEh &g, const QString &f) { return g.EX_SaveToFile_XLSX(f, true); }},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        ui::MessageBoxRecorder asked; // a question about replacing would be answered Yes, its default
        filetest::UnreadFifo fifo(Path(c.name));
        EXPECT_FALSE(c.save(grid, Path(c.name)));
        EXPECT_FALSE(fifo.StopWatching()) << "the export waited on the pipe";
        EXPECT_TRUE(fifo.StillAPipe());
        ASSERT_EQ(asked.Requests().size(), 1u) << asked.Texts().join(u'|').toStdString();
        EXPECT_EQ(asked.Requests()[0].icon, ui::MessageIcon::Error);
        EXPECT_TRUE(asked.Texts()[0].contains(QStringLiteral("管道（FIFO）"))) << asked.Texts()[0].toStdString();
        EXPECT_TRUE(desktop.opened.isEmpty());
    }
}

TEST_F(GridSaveAsTest, FilesThatCannotBeWrittenRaiseTheUserError)
{
    TDBGridEhExportAsCSV csv;
    EXPECT_THROW(csv.ExportToFile(grid, Path("no/such/folder/a.csv"), true), text::UserError);
    EXPECT_THROW(GridColorIni().Save(Path("no/such/folder/colours")), text::UserError);
}

TEST_F(GridSaveAsTest, WorkbookAsksOnceOpensOnceAndTellsItsName)
{
    // Nothing selected: the workbook holds every record all the same; "book.xlsx" stays.
    QDir().mkpath(Path("[2013]"));
    QString saved;
    EXPECT_TRUE(grid.EX_SaveToFile_XLSX(Path("[2013]/book.xlsx"), true, &saved));
    EXPECT_EQ(saved, Path("[2013]/book.xlsx"));
    EXPECT_EQ(desktop.opened, QStringList{saved});
    EXPECT_EQ(xlsxtest::ReadSheet(saved).cells.value("C7").value, QStringLiteral("丁"));
    EXPECT_TRUE(boxes.Texts().isEmpty());

    // A ".xls" name is saved as the ".xlsx" workbook, asked about once when that exists.
    boxes.Answer(ui::IDYES);
    EXPECT_TRUE(grid.EX_SaveToFile_XLS(Path("[2013]/book.xls"), true, false, &saved));
    EXPECT_EQ(saved, Path("[2013]/book.xlsx"));
    EXPECT_EQ(boxes.Texts(), QStringList{"文件已经存在，是否覆盖该文件！"});
    EXPECT_EQ(desktop.opened.size(), 2);
    EXPECT_FALSE(QFile::exists(Path("[2013]/book.xls")));

    // Declined: nothing written, nothing opened.
    boxes.Answer(ui::IDNO);
    EXPECT_FALSE(grid.EX_SaveToFile_XLSX(Path("[2013]/book"), true, &saved));
    EXPECT_TRUE(saved.isEmpty());
    EXPECT_EQ(desktop.opened.size(), 2);

    // The export itself failing (its own message) is no success.
    EXPECT_FALSE(grid.EX_SaveToFile_XLSX(Path("no/such/folder/x.xlsx"), true, &saved));
    EXPECT_TRUE(saved.isEmpty());
    EXPECT_EQ(boxes.Requests().back().caption, QStringLiteral("Message"));
    EXPECT_EQ(desktop.opened.size(), 2);
}

TEST_F(GridSaveAsTest, WorkbookCopyNamesWhenTheExporterIsDeclined)
{
    // Asked by the exporter itself (no question before it): No gives a copy name, then the next.
    WriteFile(Path("a.xlsx"), "old");
    QStringList fields{QStringLiteral("Code=编号")};
    QString saved;
    boxes.Answer(ui::IDNO);
    EXPECT_TRUE(ExportDataSetToExcel(nullptr, &data.table, fields, {}, {}, {}, {}, {}, Path("a.xlsx"), &saved));
    EXPECT_EQ(saved, Path("a - 副本.xlsx"));
    boxes.Answer(ui::IDNO);
    EXPECT_TRUE(ExportDataSetToExcel(nullptr, &data.table, fields, {}, {}, {}, {}, {}, Path("a.xlsx"), &saved));
    EXPECT_EQ(saved, Path("a - 副本 (2).xlsx"));
    EXPECT_EQ(ReadAll(Path("a.xlsx")), "old");
}

} // namespace
