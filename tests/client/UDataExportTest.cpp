// The data module's grid exports with their dialogs and boxes answered by the test: where the
// workbook is proposed and saved, replacing a file only after Yes, a place that cannot be written,
// no program to open the file, a grid that cannot be exported, and the save-as in its five formats.
#include "common/FakeDesktop.h"
#include "common/TestFiles.h"
#include "common/UnreadFifo.h"
#include "common/XlsxReader.h"

#include "DataModuleFixture.h"
#include "ExportGridFixture.h"

#include "platform/ui/FileDialog.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <functional>
#include <optional>
#include <string>

namespace {

using filetest::ReadAll;
using filetest::WriteFile;

ui::FileDialogResult Chosen(const QString &fileName, int filterIndex = 1)
{
    return {fileName, filterIndex};
}

class UDataExportTest : public DataModuleTest
{
protected:
    ExportGrid MakeGrid(const QString &caption = QStringLiteral("联系人信息"))
    {
        return ExportGrid({{"LinkName", ftWideString, "联系人姓名"},
                           {"PhoneNumber", ftWideString, "电话"},
                           {"LinkCode", ftInteger, "编号"}},
                          {{QStringLiteral("张三"), QStringLiteral("0571-8888"), 1},
                           {QStringLiteral("李四, \"小李\""), QStringLiteral("010"), 2}},
                          caption);
    }
    QString Path(const char *name) const { return dir.filePath(QString::fromUtf8(name)); }

    QTemporaryDir dir;
    ui::FileDialogRecorder dialogs;
    shelltest::FakeDesktop desktop;
};

TEST_F(UDataExportTest, SavesWhereTheMemberSaysAndOpensTheWorkbook)
{
    // The caption's characters that no file name may hold are replaced in the proposed name.
    ExportGrid g = MakeGrid(QStringLiteral("产品产销存数据--甲/乙:公司--2024年"));
    dialogs.Answer(Chosen(Path("导出")));
    EXPECT_TRUE(DM->DBGridEH_SaveAs_Excel(g.grid));

    ASSERT_EQ(dialogs.Requests().size(), 1u);
    const ui::FileDialogRequest &asked = dialogs.Requests().front();
    EXPECT_EQ(asked.kind, ui::FileDialogKind::Save);
    EXPECT_EQ(asked.fileName, QDir(QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation))
                                  .filePath(QStringLiteral("产品产销存数据--甲_乙_公司--2024年.xlsx")));
    EXPECT_EQ(asked.defaultExt, QStringLiteral("xlsx"));
    EXPECT_TRUE(boxes.Requests().empty());
    EXPECT_EQ(desktop.opened, QStringList{Path("导出.xlsx")});
    const xlsxtest::Sheet sheet = xlsxtest::ReadSheet(Path("导出.xlsx"));
    EXPECT_EQ(sheet.cells.value(QStringLiteral("A1")).value, QStringLiteral("产品产销存数据--甲/乙:公司--2024年"));
    EXPECT_EQ(sheet.cells.value(QStringLiteral("B3")).value, QStringLiteral("0571-8888"));
    EXPECT_EQ(sheet.cells.value(QStringLiteral("C4")).value, QStringLiteral("2"));
}

TEST_F(UDataExportTest, NamesEndInXlsx)
{
    const struct
    {
        const char *chosen;
        const char *saved;
    } cases[] = {{"a", "a.xlsx"},
                 {"b.xls", "b.xlsx"},
                 {"c.XLSX", "c.XLSX"},
                 {"d.csv", "d.xlsx"},
                 {"甲.乙公司", "甲.乙公司.xlsx"}};
    ExportGrid g = MakeGrid();
    for (const auto &c : cases) {
        dialogs.Answer(Chosen(Path(c.chosen)));
        EXPECT_TRUE(DM->DBGridEH_SaveAs_Excel(g.grid)) << c.chosen;
        EXPECT_TRUE(QFile::exists(Path(c.saved))) << c.saved;
        EXPECT_EQ(desktop.opened.value(desktop.opened.size() - 1), Path(c.saved));
    }
    EXPECT_FALSE(QFile::exists(Path("b.xls")));
}

TEST_F(UDataExportTest, CancellingWritesAndOpensNothing)
{
    ExportGrid g = MakeGrid();
    dialogs.Answer(std::nullopt);
    EXPECT_FALSE(DM->DBGridEH_SaveAs_Excel(g.grid));
    EXPECT_TRUE(desktop.opened.isEmpty());
    EXPECT_TRUE(boxes.Requests().empty());
    EXPECT_TRUE(QDir(dir.path()).isEmpty());
}

TEST_F(UDataExportTest, AnExistingFileIsReplacedOnlyAfterYes)
{
    ExportGrid g = MakeGrid();
    const QString target = Path("报表.xlsx");

    // No: the dialog comes back with the same name; cancelling then keeps the old file.
    WriteFile(target, "old");
    dialogs.Answer(Chosen(target));
    dialogs.Answer(std::nullopt);
    boxes.Answer(ui::IDNO);
    EXPECT_FALSE(DM->DBGridEH_SaveAs_Excel(g.grid));
    EXPECT_EQ(ReadAll(target), QByteArray("old"));
    ASSERT_EQ(dialogs.Requests().size(), 2u);
    EXPECT_EQ(dialogs.Requests()[1].fileName, target);
    ASSERT_EQ(boxes.Requests().size(), 1u);
    EXPECT_EQ(boxes.Requests()[0].text, QStringLiteral("文件已经存在，是否覆盖该文件！"));
    EXPECT_EQ(boxes.Requests()[0].caption, QStringLiteral("系统提示"));
    EXPECT_EQ(boxes.Requests()[0].buttons, (std::vector<int>{ui::IDYES, ui::IDNO}));

    // Yes: replaced.
    dialogs.Answer(Chosen(target));
    boxes.Answer(ui::IDYES);
    EXPECT_TRUE(DM->DBGridEH_SaveAs_Excel(g.grid));
    EXPECT_EQ(xlsxtest::ReadSheet(target).cells.value(QStringLiteral("A1")).value, QStringLiteral("联系人信息"));
}

// A file the office program has open (its lock file beside it) is not replaced after the
// overwrite question: the member hears it is in use, the export stops, the file stays as it was.
TEST_F(UDataExportTest, AFileOpenInTheOfficeProgramIsNotReplaced)
{
    ExportGrid g = MakeGrid();
    const struct
    {
        const char *file;
        int filterIndex;
        std::function<bool()> run;
    } cases[] = {{"报表.xlsx", 1, [&] { return DM->DBGridEH_SaveAs_Excel(g.grid); }},
                 {"报表.csv", 2, [&] { return DM->DBGridEH_SaveAs(g.grid, true, QString(), true); }}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.file);
        const QString target = Path(c.file);
        WriteFile(target, "old");
        WriteFile(dir.filePath(QStringLiteral(".~lock.%1#").arg(QString::fromUtf8(c.file))), "someone,host");
        dialogs.Answer(Chosen(target, c.filterIndex));
        boxes.Answer(ui::IDYES);
        const size_t dialogsBefore = dialogs.Requests().size();
        const size_t boxesBefore = boxes.Requests().size();
        EXPECT_FALSE(c.run());
        EXPECT_EQ(ReadAll(target), QByteArray("old"));
        EXPECT_EQ(dialogs.Requests().size(), dialogsBefore + 1) << "the export stops";
        ASSERT_EQ(boxes.Requests().size(), boxesBefore + 2);
        EXPECT_EQ(boxes.Requests()[boxesBefore].text, QStringLiteral("文件已经存在，是否覆盖该文件！"));
        const ui::MessageBoxRequest &inUse = boxes.Requests()[boxesBefore + 1];
        EXPECT_EQ(inUse.text, QStringLiteral("文件正在使用中，操作被取消！"));
        EXPECT_EQ(inUse.icon, ui::MessageIcon::Information);
        EXPECT_TRUE(desktop.opened.isEmpty());
    }
}

TEST_F(UDataExportTest, APlaceThatCannotBeWrittenIsReportedAndAnotherMayBeChosen)
{
    ExportGrid g = MakeGrid();
    const QString nowhere = Path("没有这个文件夹/报表.xlsx");
    dialogs.Answer(Chosen(nowhere));
    dialogs.Answer(Chosen(Path("报表.xlsx")));
    EXPECT_TRUE(DM->DBGridEH_SaveAs_Excel(g.grid));

    ASSERT_EQ(boxes.Requests().size(), 1u);
    const ui::MessageBoxRequest &error = boxes.Requests()[0];
    EXPECT_EQ(error.icon, ui::MessageIcon::Error);
    EXPECT_TRUE(error.text.contains(QDir::toNativeSeparators(nowhere))) << error.text.toStdString();
    EXPECT_TRUE(error.text.contains(QStringLiteral("不存在"))) << error.text.toStdString();
    ASSERT_EQ(dialogs.Requests().size(), 2u);
    EXPECT_EQ(dialogs.Requests()[1].fileName, nowhere);
    EXPECT_TRUE(QFile::exists(Path("报表.xlsx")));
    EXPECT_EQ(desktop.opened, QStringList{Path("报表.xlsx")});
}

// A name that is not a regular file (a pipe, a device, a file of the kernel's process file system) or that
// runs through a file as if it were a folder is refused at once with its cause, before any question about
// replacing it: nothing opens it (a pipe without a reader would hold the program for good) and nothing
// replaces it. In 导出Excel the member may then choose another place.
TEST_F(UDataExportTest, ANameThatIsNotARegularFileIsRefusedAtOnceWithItsCause)
{
    ExportGrid g = MakeGrid();
    WriteFile(Path("普通文件"), "a file, not a folder");
    // Only the workbook route is tried on a link to a device: a faulty text export would replace the device
    // itself when the tests run as root.
    ASSERT_TRUE(QFile::link(QStringLiteral("/dev/null"), Path("设备.xlsx")));
    ASSERT_TRUE(QFile::link(QStringLiteral("/proc/self/status"), Path("进程.xlsx")));
    const struct
    {
        const char *name; // in the test's folder unless it starts with "/"
        int filterIndex;  // 0: 导出Excel, else the save-as with this format
        const char *cause;
    } cases[] = {
        {"管道.xlsx", 0, "管道（FIFO）"},
        {"管道.csv", 2, "管道（FIFO）"},
        {"管道.xlsx", 5, "管道（FIFO）"},
        {"设备.xlsx", 0, "设备"},
        {"进程.xlsx", 0, "/proc"},
        {"/proc/self/导出.xlsx", 0, "/proc"},
        {"普通文件/报表.xlsx", 0, "不是文件夹"},
    };
    for (const auto &c : cases) {
        const QString target = c.name[0] == '/' ? QString::fromUtf8(c.name) : Path(c.name);
        SCOPED_TRACE(target.toStdString() + " filter " + std::to_string(c.filterIndex));
        const bool pipe = QString::fromUtf8(c.name).startsWith(QStringLiteral("管道"));
        std::optional<filetest::UnreadFifo> fifo;
        if (pipe) {
            QFile::remove(target);
            fifo.emplace(target);
        }
        // A question about replacing the file would be answered with its default, Yes; 导出Excel's dialog
        // asking again is cancelled.
        ui::MessageBoxRecorder asked;
        ui::FileDialogRecorder chosen;
        chosen.Answer(Chosen(target, c.filterIndex));
        const bool saved =
            c.filterIndex == 0 ? DM->DBGridEH_SaveAs_Excel(g.grid) : DM->DBGridEH_SaveAs(g.grid, true, QString(), true);
        if (fifo) {
            EXPECT_FALSE(fifo->StopWatching()) << "the export waited on the pipe";
            EXPECT_TRUE(fifo->StillAPipe()) << "the pipe was replaced";
        }
        EXPECT_FALSE(saved);
        ASSERT_EQ(asked.Requests().size(), 1u) << asked.Texts().join(u'|').toStdString();
        const ui::MessageBoxRequest &refusal = asked.Requests().back();
        EXPECT_EQ(refusal.icon, ui::MessageIcon::Error);
        EXPECT_TRUE(refusal.text.contains(QDir::toNativeSeparators(target))) << refusal.text.toStdString();
        EXPECT_TRUE(refusal.text.contains(QString::fromUtf8(c.cause))) << refusal.text.toStdString();
        EXPECT_FALSE(refusal.text.contains(QStringLiteral("不存在"))) << refusal.text.toStdString();
        EXPECT_TRUE(desktop.opened.isEmpty());
    }
    EXPECT_EQ(QFileInfo(Path("设备.xlsx")).symLinkTarget(), QStringLiteral("/dev/null"));
}

TEST_F(UDataExportTest, WithoutAProgramToOpenItTheMemberIsToldWhereTheFileIs)
{
    ExportGrid g = MakeGrid();
    desktop.programAvailable = false;
    dialogs.Answer(Chosen(Path("报表.xlsx")));
    EXPECT_TRUE(DM->DBGridEH_SaveAs_Excel(g.grid));
    ASSERT_EQ(boxes.Requests().size(), 1u);
    EXPECT_EQ(boxes.Requests()[0].icon, ui::MessageIcon::Information);
    EXPECT_TRUE(boxes.Requests()[0].text.contains(QDir::toNativeSeparators(Path("报表.xlsx"))));
    EXPECT_TRUE(QFile::exists(Path("报表.xlsx")));
}

TEST_F(UDataExportTest, AGridThatCannotBeExportedIsReportedBeforeAnyDialog)
{
    ExportGrid g = MakeGrid();
    g.grid->Columns().Add()->FieldName = QStringLiteral("NoSuchField");
    EXPECT_FALSE(DM->DBGridEH_SaveAs_Excel(g.grid));
    EXPECT_TRUE(dialogs.Requests().empty());
    ASSERT_EQ(boxes.Requests().size(), 1u);
    EXPECT_EQ(boxes.Requests()[0].icon, ui::MessageIcon::Error);
    EXPECT_TRUE(boxes.Requests()[0].text.contains(QStringLiteral("NoSuchField")));
    EXPECT_FALSE(DM->DBGridEH_SaveAs_Excel(nullptr));
}

TEST_F(UDataExportTest, SaveAsWritesTheChosenFormat)
{
    const struct
    {
        int filterIndex;
        const char *chosen;
        const char *written;
        const char *contains; // in the file's bytes; nullptr: a workbook
    } cases[] = {
        {1, "t", "t.txt", "联系人姓名\t电话\t编号\r\n张三\t0571-8888\t1\r\n"},
        {2, "c.txt", "c.csv", "\"李四, \"\"小李\"\"\",010,2\r\n"},
        {3, "h", "h.htm", "<td>李四, &quot;小李&quot;</td>"},
        {4, "r.doc", "r.doc.rtf", "\\u24352?\\u19977?"},
        {5, "w.xls", "w.xlsx", nullptr},
    };
    ExportGrid g = MakeGrid();
    for (const auto &c : cases) {
        SCOPED_TRACE(c.written);
        dialogs.Answer(Chosen(Path(c.chosen), c.filterIndex));
        EXPECT_TRUE(DM->DBGridEH_SaveAs(g.grid, true, Path(c.chosen), true));
        const ui::FileDialogRequest &asked = dialogs.Requests().back();
        EXPECT_EQ(asked.title, QStringLiteral("导出数据..."));
        EXPECT_EQ(asked.filterIndex, 5);
        EXPECT_EQ(asked.fileName, Path(c.chosen));
        EXPECT_EQ(desktop.opened.value(desktop.opened.size() - 1), Path(c.written));
        if (c.contains) {
            EXPECT_TRUE(ReadAll(Path(c.written)).contains(QByteArray(c.contains)))
                << ReadAll(Path(c.written)).toStdString();
        } else {
            // The grid's own workbook export: one row and column left free, the titles, the records.
            EXPECT_EQ(xlsxtest::ReadSheet(Path(c.written)).cells.value(QStringLiteral("B4")).value,
                      QStringLiteral("李四, \"小李\""));
        }
    }
    EXPECT_TRUE(boxes.Requests().empty());
}

TEST_F(UDataExportTest, SaveAsOfTheSelectionOrAllRows)
{
    ExportGrid g = MakeGrid();
    g.table.Last(); // nothing selected: the current row
    dialogs.Answer(Chosen(Path("sel.csv"), 2));
    EXPECT_TRUE(DM->DBGridEH_SaveAs(g.grid, false, QString(), false));
    const QByteArray selected = ReadAll(Path("sel.csv"));
    EXPECT_FALSE(selected.contains("张三"));
    EXPECT_TRUE(selected.contains("李四"));
    EXPECT_TRUE(desktop.opened.isEmpty());

    dialogs.Answer(Chosen(Path("all.csv"), 2));
    EXPECT_TRUE(DM->DBGridEH_SaveAs(g.grid, true, QString(), false));
    EXPECT_TRUE(ReadAll(Path("all.csv")).contains("张三"));
}

TEST_F(UDataExportTest, SaveAsCancelledOrRefused)
{
    ExportGrid g = MakeGrid();
    EXPECT_FALSE(DM->DBGridEH_SaveAs(nullptr, true, QString(), true));
    EXPECT_TRUE(dialogs.Requests().empty());

    dialogs.Answer(std::nullopt);
    EXPECT_FALSE(DM->DBGridEH_SaveAs(g.grid, true, QString(), true));
    dialogs.Answer(Chosen(Path("x"), 6));
    EXPECT_FALSE(DM->DBGridEH_SaveAs(g.grid, true, QString(), true));

    WriteFile(Path("old.txt"), "old");
    dialogs.Answer(Chosen(Path("old.txt"), 1));
    boxes.Answer(ui::IDNO);
    EXPECT_FALSE(DM->DBGridEH_SaveAs(g.grid, true, QString(), true));
    EXPECT_EQ(ReadAll(Path("old.txt")), QByteArray("old"));

    dialogs.Answer(Chosen(Path("no/such/folder/a.txt"), 1));
    EXPECT_FALSE(DM->DBGridEH_SaveAs(g.grid, true, QString(), true));
    ASSERT_EQ(boxes.Requests().size(), 2u);
    EXPECT_EQ(boxes.Requests()[1].icon, ui::MessageIcon::Error);
    EXPECT_TRUE(desktop.opened.isEmpty());
}

} // namespace
