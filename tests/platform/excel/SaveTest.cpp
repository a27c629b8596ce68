// Saving: clear errors, no half-written or leftover files, the 32,767-character limit.
#include "common/XlsxReader.h"

#include "platform/excel/ExcelError.h"
#include "platform/excel/Range.h"
#include "platform/excel/Workbook.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace excel;

namespace {

// Each test gets a fresh temporary folder and an empty workbook. FolderEntries lists every entry
// in that folder, hidden ones included, so a temporary or lock file left behind by a save shows up
// in the comparison.
class SaveTest : public ::testing::Test
{
protected:
    QStringList FolderEntries() const
    {
        return QDir(dir.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
    }

    QTemporaryDir dir;
    Workbook book;
};

TEST_F(SaveTest, UnwritableTargetsGiveAClearErrorAndLeaveNothingBehind)
{
    book.Sheet(1).Cells(1, 1).SetValue(QStringLiteral("x"));
    // The folder named taken.xlsx is one of the cases. Because it is the only entry expected
    // afterwards, it also proves that no failed save left a file beside it.
    QDir(dir.path()).mkdir(QStringLiteral("taken.xlsx"));
    const struct
    {
        const char *name;
        QString file;
        const char *reason;
    } cases[] = {
        {"missing folder", dir.filePath("no/such/folder/a.xlsx"), "不存在"},
        {"a folder of that name", dir.filePath("taken.xlsx"), "文件夹"},
        {"old format name", dir.filePath("a.xls"), ".xlsx"},
        {"no name", QString(), "没有给出文件名"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        try {
            book.SaveAs(c.file);
            ADD_FAILURE() << "saved";
        } catch (const ExcelError &e) {
            EXPECT_TRUE(e.Message().contains(QString::fromUtf8(c.reason))) << e.what();
            // The no-name case has no path to quote. Every other message must name the target in
            // the platform's native separators.
            if (!c.file.isEmpty()) {
                EXPECT_TRUE(e.Message().contains(QDir::toNativeSeparators(c.file))) << e.what();
            }
        }
        EXPECT_EQ(FolderEntries(), QStringList{"taken.xlsx"});
    }
}

// A folder where even the administrator may not create files: the member reads why in Chinese, not in the
// system's English.
TEST_F(SaveTest, AFolderThatRefusesNewFilesIsReportedInChinese)
{
    // The save target lies inside /sys. Machines without that folder skip the test, because the
    // refusal cannot be produced there.
    const QString path = QStringLiteral("/sys/mirdane-export.xlsx");
    if (!QDir(QStringLiteral("/sys")).exists())
        GTEST_SKIP() << "no /sys on this machine";
    book.Sheet(1).Cells(1, 1).SetValue(QStringLiteral("x"));
    try {
        book.SaveAs(path);
        ADD_FAILURE() << "saved";
    } catch (const ExcelError &e) {
        EXPECT_TRUE(e.Message().contains(QStringLiteral("没有写入这个位置的权限"))) << e.what();
        // The system's own English wording must not leak into the message shown.
        EXPECT_FALSE(e.Message().contains(QStringLiteral("denied"), Qt::CaseInsensitive)) << e.what();
    }
    EXPECT_FALSE(QFile::exists(path));
}

TEST_F(SaveTest, SavingReplacesAnExistingFileWhole)
{
    const QString path = dir.filePath("report.xlsx");
    {
        // The inner scope closes the QFile, so the 100,000-byte old file is complete on disk
        // before SaveAs replaces it.
        QFile old(path);
        ASSERT_TRUE(old.open(QIODevice::WriteOnly));
        old.write(QByteArray(100000, 'z'));
    }
    book.Sheet(1).Cells(1, 1).SetValue(QStringLiteral("新内容"));
    book.SaveAs(path);
    EXPECT_EQ(xlsxtest::ReadSheet(path).cells["A1"].value, "新内容");
    // Only report.xlsx remains, so the new content was not written beside the old file and left a
    // second file behind.
    EXPECT_EQ(FolderEntries(), QStringList{"report.xlsx"});
    // A successful save marks the workbook saved, records the path as its full name, and leaves
    // the file readable by its owner.
    EXPECT_TRUE(book.Saved());
    EXPECT_EQ(book.FullName(), path);
    EXPECT_TRUE(QFileInfo(path).permissions() & QFileDevice::ReadOwner);
}

TEST_F(SaveTest, OverlongTextIsCutToTheCellLimitWithANote)
{
    const QString longText = QString(40000, QChar(0x4E2D)); // 中 × 40000
    // A surrogate pair straddling the limit is dropped whole.
    const QString pairAtLimit = QString(32766, 'a') + QString::fromUcs4(U"\U0001F600") + "tail";
    book.Sheet(1).Cells(1, 1).SetValue(longText);
    book.Sheet(1).Cells(2, 1).SetValue(pairAtLimit);
    // Text exactly at the limit is not cut, which is why TruncatedTexts counts two cells, not
    // three.
    book.Sheet(1).Cells(3, 1).SetValue(QString(32767, 'b'));
    const QString path = dir.filePath("long.xlsx");
    book.SaveAs(path);

    EXPECT_EQ(book.TruncatedTexts(), 2);
    const auto file = xlsxtest::ReadSheet(path);
    EXPECT_EQ(file.cells["A1"].value, longText.left(32767));
    EXPECT_EQ(file.cells["A2"].value, QString(32766, 'a'));
    EXPECT_EQ(file.cells["A3"].value.size(), 32767);
    // The cut cells get a cell comment, written to the sheet's comments part, that mentions the
    // limit.
    const QByteArray comments = xlsxtest::ReadZipEntry(path, "xl/comments1.xml");
    EXPECT_TRUE(comments.contains("32767")) << "the cut cells carry a note";
    // Truncation happens only in the written file; the in-memory cell still holds all 40,000
    // characters.
    EXPECT_EQ(book.Sheet(1).Cells(1, 1).Value().toString().size(), 40000) << "the workbook keeps the whole text";
}

TEST_F(SaveTest, EverySheetIsWrittenInOrder)
{
    book.Sheet(1).SetName(QStringLiteral("第一页"));
    // AddSheet after sheet 1 gives the new sheet index 2, so the file is expected to list 第一页
    // before Page2 and to hold B2 in its second sheet.
    Worksheet &second = book.AddSheet(&book.Sheet(1));
    second.SetName(QStringLiteral("Page2"));
    second.Cells(2, 2).SetValue(7);
    const QString path = dir.filePath("two.xlsx");
    book.SaveAs(path);
    const QByteArray workbookXml = xlsxtest::ReadZipEntry(path, "xl/workbook.xml");
    EXPECT_LT(workbookXml.indexOf(QStringLiteral("第一页").toUtf8()), workbookXml.indexOf("Page2"));
    EXPECT_EQ(xlsxtest::ReadSheet(path, 2).cells["B2"].value, "7");
}

} // namespace
