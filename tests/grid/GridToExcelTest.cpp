// The grid's workbook export, read back from the saved files: header levels and their merges,
// records cell by cell, merged runs, pages with their texts, file names, and every way the
// save can end.
#include "common/FakeDesktop.h"
#include "common/TableRows.h"
#include "common/TestFiles.h"
#include "common/TestHooks.h"
#include "common/XlsxReader.h"

#include "grid/DBGridEhToExcel.h"
#include "platform/data/TMemTableEh.h"

#include <QClipboard>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QRect>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <sys/resource.h>

#include <csignal>
#include <memory>

namespace {

// Field name and type, as MakeTable adds them to the table.
struct FieldSpec
{
    const char *name;
    TFieldType type;
};

using filetest::ReadAll;
using filetest::WriteFile;

// Takes the list by value and sorts it, so merge lists can be compared regardless of order.
QStringList Sorted(QStringList list)
{
    list.sort();
    return list;
}

// The sheet names of a saved workbook, in order.
QStringList SheetNames(const QString &path)
{
    // Reads workbook.xml from the saved zip and collects each sheet's name attribute in document
    // order.
    const QString xml = QString::fromUtf8(xlsxtest::ReadZipEntry(path, QStringLiteral("xl/workbook.xml")));
    QStringList names;
    static const QRegularExpression sheet(QStringLiteral("<sheet name=\"([^\"]*)\""));
    for (auto it = sheet.globalMatch(xml); it.hasNext();)
        names << it.next().captured(1);
    return names;
}

// Merged areas that overlap make a file that spreadsheet programs call damaged.
QRect AreaOf(const QString &ref)
{
    // Accepts only a two-corner reference such as "B2:C3".
    static const QRegularExpression cells(QStringLiteral("^([A-Z]+)([0-9]+):([A-Z]+)([0-9]+)$"));
    const auto m = cells.match(ref);
    auto column = [](const QString &letters) {
        int n = 0;
        for (const QChar c : letters)
            n = n * 26 + (c.unicode() - 'A' + 1);
        return n;
    };
    // Columns go on x and rows on y, so "B2:C3" becomes the rectangle from (2,2) to (3,3).
    return QRect(QPoint(column(m.captured(1)), m.captured(2).toInt()),
                 QPoint(column(m.captured(3)), m.captured(4).toInt()));
}

void ExpectNoOverlap(const QStringList &merges)
{
    // Compares each pair once, j always after i.
    for (int i = 0; i < merges.size(); ++i)
        for (int j = i + 1; j < merges.size(); ++j) {
            EXPECT_FALSE(AreaOf(merges[i]).intersects(AreaOf(merges[j])))
                << merges[i].toStdString() << " " << merges[j].toStdString();
        }
}

class GridToExcelTest : public ::testing::Test
{
protected:
    // Wide-string fields get size 100000; other types get 0.
    void MakeTable(const std::vector<FieldSpec> &fields, const std::vector<QVariantList> &rows)
    {
        for (const FieldSpec &f : fields)
            table.AddField(QString::fromLatin1(f.name), f.type, f.type == ftWideString ? 100000 : 0);
        OpenWithRows(table, rows);
    }

    // One text column per caption, with a row of values.
    void MakeCaptions(const QStringList &captions)
    {
        std::vector<FieldSpec> fields;
        // Only five field names, so at most five captions per case.
        static const char *names[] = {"F0", "F1", "F2", "F3", "F4"};
        QVariantList row;
        QStringList entries;
        for (int i = 0; i < captions.size(); ++i) {
            fields.push_back({names[i], ftWideString});
            // Each entry pairs a field with its caption, for example "F0=A|x". In the cases below,
            // "|" separates the header levels.
            entries << QStringLiteral("F%1=%2").arg(i).arg(captions[i]);
            row << QStringLiteral("v%1").arg(i);
        }
        exporter->SetFieldEXList(entries);
        MakeTable(fields, {row});
    }

    // A new export of a new table.
    void Reset()
    {
        table.Close();
        table.ClearFields();
        // A new exporter and an emptied table let each case start from nothing.
        exporter = std::make_unique<TDBGridEhToExcel>();
    }

    QString Path(const QString &name) const { return dir.filePath(name); }

    bool Export(const QString &name = QStringLiteral("out.xlsx"))
    {
        exporter->SetDataSet(&table);
        exporter->SetFileName(Path(name));
        // Sets the dataset and the file name on every call and returns Execute's result.
        return exporter->Execute();
    }

    // Reads from the exporter's FileName, which can differ from the name asked for (changed
    // extension or copy name).
    xlsxtest::Sheet Saved(int sheet = 1) const { return xlsxtest::ReadSheet(exporter->FileName(), sheet); }

    QTemporaryDir dir;
    ui::MessageBoxRecorder boxes;
    ui::FileDialogRecorder dialogs;
    shelltest::FakeDesktop desktop;
    TMemTableEh table{QStringLiteral("MMMain_")};
    std::unique_ptr<TDBGridEhToExcel> exporter = std::make_unique<TDBGridEhToExcel>();
};

// The header block starts in row 2 and column B (one empty row and column before it).
TEST_F(GridToExcelTest, HeaderLevelsAndMerges)
{
    // Example: "A|x" and "A|y" put A in B2, merged over B2:C2 with C2 empty, and x and y in row 3.
    // A one-level "K" is merged down over B2:B3. Only a group merged above is merged in the next
    // row, so A under G merges but A under K does not. "A" and "A|x" merge into a single B2:C3.
    const struct
    {
        const char *name;
        QStringList captions;
        QMap<QString, QString> cells;
        QStringList merges;
    } cases[] = {
        {"two columns under one title", {"A|x", "A|y"}, {{"B2", "A"}, {"C2", ""}, {"B3", "x"}, {"C3", "y"}}, {"B2:C2"}},
        {"a one-level caption reaches down",
         {"K", "A|x"},
         {{"B2", "K"}, {"B3", ""}, {"C2", "A"}, {"C3", "x"}},
         {"B2:B3"}},
        {"lower rows merge only under a merged group, the last row never",
         {"G|A|x", "G|A|y", "K|A|z"},
         {{"B2", "G"}, {"D2", "K"}, {"B3", "A"}, {"D3", "A"}, {"B4", "x"}, {"C4", "y"}, {"D4", "z"}},
         {"B2:C2", "B3:C3"}},
        {"titles compare without regard to case",
         {"Sum|a", "SUM|b"},
         {{"B2", "Sum"}, {"B3", "a"}, {"C3", "b"}},
         {"B2:C2"}},
        {"overlapping merges become one over both", {"A", "A|x"}, {{"B2", "A"}}, {"B2:C3"}},
        {"blanks stay inside a level, a tab separates",
         {"上年 库存|数量", "c\td|e"},
         {{"B2", "上年 库存"}, {"B3", "数量"}, {"C2", "c"}, {"C3", "d"}},
         {}},
        {"one level: nothing merged", {"名称", "名称"}, {{"B2", "名称"}, {"C2", "名称"}}, {}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        Reset();
        MakeCaptions(c.captions);
        ASSERT_TRUE(Export(QStringLiteral("%1.xlsx").arg(QString::fromUtf8(c.name))));
        const xlsxtest::Sheet sheet = Saved();
        for (auto it = c.cells.begin(); it != c.cells.end(); ++it) {
            EXPECT_EQ(sheet.cells.value(it.key()).value, it.value()) << it.key().toStdString();
            if (!it.value().isEmpty()) {
                // Every filled header cell must be a shared string ("s").
                EXPECT_EQ(sheet.cells.value(it.key()).type, "s") << it.key().toStdString();
            }
        }
        EXPECT_EQ(Sorted(sheet.merges), c.merges);
        ExpectNoOverlap(sheet.merges);
    }
}

TEST_F(GridToExcelTest, CaptionsThatLookLikeNumbersStayText)
{
    // "01" must stay text; as a number it would become 1.
    MakeCaptions({"2013|01", "2013|02"});
    ASSERT_TRUE(Export());
    const xlsxtest::Sheet sheet = Saved();
    for (const char *ref : {"B2", "B3", "C3"}) {
        EXPECT_EQ(sheet.cells.value(ref).type, "s") << ref;
    }
    EXPECT_EQ(sheet.cells.value("B3").value, "01");
}

TEST_F(GridToExcelTest, RecordsAreWrittenCellByCell)
{
    // The clipboard is seeded and checked after the export, to show that the export leaves it
    // unchanged.
    QGuiApplication::clipboard()->setText(QStringLiteral("会员复制的内容"));
    // 40000 characters, more than a cell holds; the test expects the text cut to 32767.
    const QString overlong(40000, QChar(0x4E2D));
    MakeTable({{"Code", ftWideString},
               {"Note", ftWideMemo},
               {"Done", ftBoolean},
               {"Count", ftInteger},
               {"Amount", ftBCD},
               {"Day", ftDateTime}},
              {{"007", QStringLiteral("第一行\n第二行\t制表"), true, 12, QStringLiteral("1234.5"),
                QDateTime(QDate(2024, 3, 1), QTime(8, 30))},
               {"0012345678901234567", overlong, false, 0, QStringLiteral("-0.25"), QVariant()},
               {"", "", QVariant(), QVariant(), QVariant(), QVariant()}});
    // "Gone" is not in the dataset, so its column H stays empty.
    exporter->SetFieldEXList(
        {"Code=编码", "Note=备注", "Done=完成", "Count=数量", "Amount=金额", "Day=日期", "Gone=不存在的字段"});
    // Numbers are read from the shown text, as typed into the sheet: "1,234.50" is 1234.5.
    table.FieldByName(QStringLiteral("Amount"))->SetDisplayFormat(QStringLiteral("#,##0.00"));
    ASSERT_TRUE(Export());
    EXPECT_EQ(QGuiApplication::clipboard()->text(), QStringLiteral("会员复制的内容"));

    const xlsxtest::Sheet sheet = Saved();
    const struct
    {
        const char *ref;
        const char *type;
        QString value;
    } cells[] = {
        {"B3", "s", "007"},
        {"C3", "s", QStringLiteral("第一行\n第二行\t制表")},
        {"D3", "s", "√"},
        {"E3", "n", "12"},
        {"F3", "n", "1234.5"},
        {"B4", "s", "0012345678901234567"},
        {"C4", "s", overlong.left(32767)},
        {"D4", "s", "×"},
        {"E4", "n", "0"},
        {"F4", "n", "-0.25"},
    };
    for (const auto &c : cells) {
        EXPECT_EQ(sheet.cells.value(c.ref).type, c.type) << c.ref;
        EXPECT_EQ(sheet.cells.value(c.ref).value, c.value) << c.ref;
    }
    EXPECT_EQ(sheet.cells.value("G3").type, "n");
    // Date cells are numbers: the whole part is the day and the fraction 8.5/24 is 08:30.
    EXPECT_NEAR(sheet.cells.value("G3").value.toDouble(), 45352 + 8.5 / 24, 1e-9);
    // Empty values and the field the dataset lacks leave empty cells; nothing spills over.
    for (const char *ref : {"D5", "E5", "F5", "G5", "H3", "H4", "H5", "I3"}) {
        EXPECT_EQ(sheet.cells.value(ref).value, "") << ref;
    }
    // Three records fill rows 3 to 5, and nothing reaches row 6.
    EXPECT_FALSE(sheet.cells.contains("B6"));
}

TEST_F(GridToExcelTest, ColumnWidthsAndFormats)
{
    MakeTable({{"A", ftWideString}, {"B", ftInteger}, {"C", ftDateTime}, {"D", ftInteger}, {"E", ftInteger}},
              {{"x", 1, QDateTime(QDate(2024, 1, 2), QTime(3, 4)), 2, 3}});
    exporter->SetFieldEXList({"A=a", "B=b", "C=c", "D=d", "E=e"});
    // "a=30" matches caption "a" regardless of case; "wide", 0 and an absent entry fall back to
    // 18; 1000 is capped at 255.
    exporter->SetFieldWidth({"a=30", "B=wide", "D=0", "E=1000"});
    ASSERT_TRUE(Export());
    const QString xml = QString::fromUtf8(Saved().xml);
    // Widths as the file holds them (the library adds its padding): 3 for the space column,
    // 30 by name without regard to case, 18 for a missing, unreadable or zero width, at most 255.
    const int widths[] = {3, 30, 18, 18, 18, 255};
    for (int col = 1; col <= 6; ++col) {
        const QString expected =
            QStringLiteral(R"(<col min="%1" max="%1" width="%2.7109375")").arg(col).arg(widths[col - 1]);
        EXPECT_TRUE(xml.contains(expected)) << expected.toStdString();
    }
    const QString styles =
        QString::fromUtf8(xlsxtest::ReadZipEntry(exporter->FileName(), QStringLiteral("xl/styles.xml")));
    EXPECT_TRUE(styles.contains(QStringLiteral(R"(formatCode="yyyy-MM-dd HH:mm")")));
}

TEST_F(GridToExcelTest, EmptyCaptionListTakesEveryFieldWithItsLabel)
{
    MakeTable({{"Code", ftWideString}, {"Name", ftWideString}}, {{"1", "甲"}});
    table.FieldByName(QStringLiteral("Name"))->SetDisplayLabel(QStringLiteral("名称"));
    ASSERT_TRUE(Export());
    // An empty caption list is filled as "field=label", and the label defaults to the field name.
    EXPECT_EQ(exporter->FieldEXList(), (QStringList{"Code=Code", "Name=名称"}));
    const xlsxtest::Sheet sheet = Saved();
    EXPECT_EQ(sheet.cells.value("B2").value, "Code");
    EXPECT_EQ(sheet.cells.value("C2").value, "名称");
    EXPECT_EQ(sheet.cells.value("C3").value, "甲");
}

TEST_F(GridToExcelTest, RunsOfEqualValuesAreMergedDownwards)
{
    MakeTable({{"Kind", ftWideString}, {"Name", ftWideString}, {"Count", ftInteger}},
              {{"a", "p", 1}, {"A", "q", 1}, {"a", "r", 2}, {"b", "s", 2}, {"c", "t", 2}});
    exporter->SetFieldEXList({"Kind=类别", "Name=名称", "Count=数量"});
    // "kind" matches Kind regardless of case, and a name that is not exported is ignored.
    exporter->SetFieldMerged({"kind", "Count", "NotExported"});
    ASSERT_TRUE(Export());
    const xlsxtest::Sheet sheet = Saved();
    // Kind a, A, a count as equal, giving B3:B5. Count 1,1 gives D3:D4 and 2,2,2 gives D5:D7.
    // Name, not listed, is never merged.
    EXPECT_EQ(Sorted(sheet.merges), (QStringList{"B3:B5", "D3:D4", "D5:D7"}));
    // A merged run shows its first value.
    EXPECT_EQ(sheet.cells.value("B3").value, "a");
    EXPECT_EQ(sheet.cells.value("B6").value, "b");
    EXPECT_EQ(sheet.cells.value("B7").value, "c");
    EXPECT_EQ(sheet.cells.value("D5").value, "2");
    EXPECT_EQ(sheet.cells.value("C4").value, "q");
}

TEST_F(GridToExcelTest, PageTextsAndBlocks)
{
    // With a header and a subheader, the titles start in row 4; with a header alone, in row 3. A
    // blank header counts as none and takes the subheader with it, so the titles start in row 2.
    const struct
    {
        const char *name;
        const char *header, *subHeader;
        int headerRow, subHeaderRow, firstTitleRow;
    } cases[] = {
        {"header and subheader", "年度报表", "单位：万元", 2, 3, 4},
        {"header alone", "年度报表", "", 2, 0, 3},
        {"a subheader without a header counts for nothing", " ", "单位：万元", 0, 0, 2},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        Reset();
        MakeTable({{"A", ftWideString}, {"B", ftWideString}}, {{"1", "2"}, {"3", "4"}});
        exporter->SetFieldEXList({"A=甲", "B=乙"});
        exporter->SetPageHeader(QString::fromUtf8(c.header));
        exporter->SetPageSubHeader(QString::fromUtf8(c.subHeader));
        exporter->SetPageFooter(QStringLiteral("制表人：张三"));
        exporter->SetCacheSize(1);
        ASSERT_TRUE(Export(QStringLiteral("%1.xlsx").arg(QString::fromUtf8(c.name))));
        const xlsxtest::Sheet sheet = Saved();
        QStringList merges;
        if (c.headerRow) {
            EXPECT_EQ(sheet.cells.value(QStringLiteral("B%1").arg(c.headerRow)).value, c.header);
            merges << QStringLiteral("B%1:C%1").arg(c.headerRow);
        }
        if (c.subHeaderRow) {
            EXPECT_EQ(sheet.cells.value(QStringLiteral("B%1").arg(c.subHeaderRow)).value, c.subHeader);
            merges << QStringLiteral("B%1:C%1").arg(c.subHeaderRow);
        }
        EXPECT_EQ(sheet.cells.value(QStringLiteral("B%1").arg(c.firstTitleRow)).value, "甲");
        // One header level, so the title row plus two gives the second record's row.
        EXPECT_EQ(sheet.cells.value(QStringLiteral("C%1").arg(c.firstTitleRow + 2)).value, "4");
        // The footer follows the two records and is merged over both columns.
        const int footer = c.firstTitleRow + 3;
        EXPECT_EQ(sheet.cells.value(QStringLiteral("B%1").arg(footer)).value, "制表人：张三");
        merges << QStringLiteral("B%1:C%1").arg(footer);
        EXPECT_EQ(Sorted(sheet.merges), Sorted(merges));
    }
}

TEST_F(GridToExcelTest, SpacingFontsAndColours)
{
    MakeTable({{"A", ftWideString}, {"B", ftWideString}}, {{"1", "2"}, {"3", "4"}});
    table.Next();
    exporter->SetFieldEXList({"A=甲", "B=乙"});
    exporter->SetSpaceRows(2);
    exporter->SetSpaceCols(2);
    exporter->SetPageHeader(QStringLiteral("报表"));
    exporter->SetHeaderColor(0x0000FF); // red, as $00BBGGRR
    ASSERT_TRUE(Export());
    // The records are read without moving the dataset's cursor.
    EXPECT_EQ(table.RecNo(), 2);
    const xlsxtest::Sheet sheet = Saved();
    // Two empty rows, the page header in the third; two empty columns of width 3.
    EXPECT_EQ(sheet.cells.value("C3").value, "报表");
    EXPECT_EQ(sheet.cells.value("C4").value, "甲");
    EXPECT_EQ(sheet.cells.value("D6").value, "4");
    const QString xml = QString::fromUtf8(sheet.xml);
    EXPECT_TRUE(xml.contains(QStringLiteral(R"(<col min="1" max="2" width="3.7109375")")))
        << xml.left(800).toStdString();
    EXPECT_TRUE(xml.contains(QStringLiteral(R"(<sheetFormatPr defaultRowHeight="26")"))) << xml.left(800).toStdString();
    // Row 3, the page header, is 52 high, twice the default 26.
    EXPECT_TRUE(QRegularExpression(QStringLiteral(R"(<row r="3"[^>]* ht="52")")).match(xml).hasMatch());
    const QString styles =
        QString::fromUtf8(xlsxtest::ReadZipEntry(exporter->FileName(), QStringLiteral("xl/styles.xml")));
    EXPECT_TRUE(styles.contains(QStringLiteral("黑体")));
    // The header colour given as BBGGRR appears as FFFF0000 (ARGB) in the styles.
    EXPECT_TRUE(styles.contains(QStringLiteral(R"(<fgColor rgb="FFFF0000")")));
    EXPECT_TRUE(styles.contains(QStringLiteral(R"(<fgColor rgb="FFFFFAEA")")));
}

TEST_F(GridToExcelTest, AFullPageContinuesOnTheNextSheet)
{
    std::vector<QVariantList> rows;
    for (int i = 1; i <= 7; ++i)
        rows.push_back({QStringLiteral("甲"), i});
    MakeTable({{"Kind", ftWideString}, {"No", ftInteger}}, rows);
    exporter->SetFieldEXList({"Kind=表|类别", "No=表|序号"});
    exporter->SetFieldMerged({"Kind"});
    exporter->SetPageHeader(QStringLiteral("报表"));
    exporter->SetPageFooter(QStringLiteral("第 页"));
    // Rows: 1 empty, 2 page header, 3-4 titles; with the footer's row the last record row is 8.
    exporter->SetPageLines(9);
    exporter->SetCacheSize(2);
    ASSERT_TRUE(Export());
    EXPECT_EQ(SheetNames(exporter->FileName()), (QStringList{"Page1", "Page2"}));
    const struct
    {
        int sheet;
        int records;
        int firstNo;
    } pages[] = {{1, 4, 1}, {2, 3, 5}};
    for (const auto &p : pages) {
        SCOPED_TRACE(p.sheet);
        const xlsxtest::Sheet sheet = Saved(p.sheet);
        EXPECT_EQ(sheet.cells.value("B2").value, "报表");
        EXPECT_EQ(sheet.cells.value("B3").value, "表");
        EXPECT_EQ(sheet.cells.value("C4").value, "序号");
        for (int i = 0; i < p.records; ++i) {
            // Every sheet repeats the header and title rows, and the numbering carries on from the
            // previous sheet.
            EXPECT_EQ(sheet.cells.value(QStringLiteral("C%1").arg(5 + i)).value, QString::number(p.firstNo + i));
        }
        const int footer = 5 + p.records;
        EXPECT_EQ(sheet.cells.value(QStringLiteral("B%1").arg(footer)).value, "第 页");
        EXPECT_FALSE(sheet.cells.contains(QStringLiteral("C%1").arg(footer + 1)));
        // Kind's run is merged again on each page, B5:B8 and then B5:B7.
        EXPECT_EQ(Sorted(sheet.merges), Sorted({"B2:C2", "B3:C3", QStringLiteral("B5:B%1").arg(4 + p.records),
                                                QStringLiteral("B%1:C%1").arg(footer)}));
    }
}

TEST_F(GridToExcelTest, APageNeverRunsPastItsLastRowWhenABlockFillsThere)
{
    std::vector<QVariantList> rows;
    for (int i = 1; i <= 5; ++i)
        rows.push_back({i});
    MakeTable({{"No", ftInteger}}, rows);
    exporter->SetFieldEXList({"No=序号"});
    // Row 2 holds the title; the block of two records fills rows 3 and 4, the page's last.
    exporter->SetPageLines(4);
    exporter->SetCacheSize(2);
    ASSERT_TRUE(Export());
    EXPECT_EQ(SheetNames(exporter->FileName()), (QStringList{"Page1", "Page2", "Page3"}));
    for (int s = 1; s <= 3; ++s) {
        SCOPED_TRACE(s);
        const xlsxtest::Sheet sheet = Saved(s);
        EXPECT_EQ(sheet.cells.value("B3").value, QString::number(2 * s - 1));
        EXPECT_FALSE(sheet.cells.contains("B5"));
    }
}

TEST_F(GridToExcelTest, WithAFooterTheDefaultPageEndsInRow65534)
{
    MakeTable({{"No", ftInteger}}, {{1}, {2}, {3}, {4}});
    exporter->SetFieldEXList({"No=序号"});
    exporter->SetPageFooter(QStringLiteral("页脚"));
    // Empty rows up to 65530 and the title in 65531 leave the records rows 65532 to 65534.
    exporter->SetSpaceRows(65530);
    ASSERT_TRUE(Export());
    EXPECT_EQ(SheetNames(exporter->FileName()), (QStringList{"Page1", "Page2"}));
    const xlsxtest::Sheet first = Saved(1);
    EXPECT_EQ(first.cells.value("B65534").value, "3");
    EXPECT_EQ(first.cells.value("B65535").value, "页脚");
    const xlsxtest::Sheet second = Saved(2);
    EXPECT_EQ(second.cells.value("B65531").value, "序号");
    EXPECT_EQ(second.cells.value("B65532").value, "4");
    EXPECT_EQ(second.cells.value("B65533").value, "页脚");
}

TEST_F(GridToExcelTest, AnEmptyOrClosedDataSetGivesTheTitlesOnly)
{
    MakeTable({{"A", ftWideString}}, {});
    exporter->SetFieldEXList({"A=甲"});
    exporter->SetPageFooter(QStringLiteral("页脚"));
    ASSERT_TRUE(Export(QStringLiteral("empty.xlsx")));
    // With no records, only the title cell is written; the footer is not.
    EXPECT_EQ(Saved().cells.keys(), QStringList{"B2"});

    table.Close();
    TDBGridEhToExcel closed;
    closed.SetDataSet(&table);
    closed.SetFieldEXList({"A=甲"});
    closed.SetFileName(Path("closed.xlsx"));
    // A closed dataset also exports successfully with the title alone.
    ASSERT_TRUE(closed.Execute());
    EXPECT_EQ(xlsxtest::ReadSheet(Path("closed.xlsx")).cells.keys(), QStringList{"B2"});
}

TEST_F(GridToExcelTest, FileNamesFollowTheSpreadsheetVersion)
{
    const struct
    {
        // 11.0 gives .xls and 14.0 or 16.0 give .xlsx. 7.0 and an unreadable version leave the
        // name unchanged. Other extensions are replaced, an upper-case XLSX stays, a name with no
        // extension gains one, and a dot in the folder is not taken for an extension.
        const char *name, *version, *expected;
    } cases[] = {
        {"/d/a.xlsx", "11.0", "/d/a.xls"},     {"/d/a.xls", "14.0", "/d/a.xlsx"}, {"/d/a.txt", "16.0", "/d/a.xlsx"},
        {"/d/a.txt", "11.0", "/d/a.xls"},      {"/d/a.XLS", "16.0", "/d/a.xlsx"}, {"/d/b.XLSX", "16.0", "/d/b.XLSX"},
        {"/d/noext", "16.0", "/d/noext.xlsx"}, {"/d/a.xlsx", "7.0", "/d/a.xlsx"}, {"/d/a.xls", "x", "/d/a.xls"},
        {"/d.1/a", "16.0", "/d.1/a.xlsx"},
    };
    for (const auto &c : cases) {
        EXPECT_EQ(ExcelFileNameForVersion(QString::fromUtf8(c.name), QString::fromUtf8(c.version)),
                  QString::fromUtf8(c.expected))
            << c.name << " " << c.version;
    }
}

class GridToExcelFileTest : public GridToExcelTest
{
protected:
    // One record, "新", under caption 甲, for every file test.
    void SetUp() override
    {
        MakeTable({{"A", ftWideString}}, {{"新"}});
        exporter->SetFieldEXList({"A=甲"});
    }
};

TEST_F(GridToExcelFileTest, SavesAsXlsxAndOpensTheFileOnce)
{
    QString saved;
    // Asked for .xls, the workbook is saved as .xlsx, the .xls never appears, and the file is
    // opened once.
    EXPECT_TRUE(ExportDataSetToExcel(nullptr, &table, {"A=甲"}, {}, {}, {}, {}, {}, Path("报表.xls"), &saved));
    EXPECT_EQ(saved, Path("报表.xlsx"));
    EXPECT_FALSE(QFile::exists(Path("报表.xls")));
    EXPECT_EQ(desktop.opened, QStringList{saved});
    EXPECT_TRUE(desktop.revealed.isEmpty());
    EXPECT_TRUE(boxes.Requests().empty());
    EXPECT_TRUE(dialogs.Requests().empty());
    EXPECT_EQ(xlsxtest::ReadSheet(saved).cells.value("B3").value, "新");

    // Without a program for it, the file is shown in its folder.
    desktop.programAvailable = false;
    EXPECT_TRUE(ExportDataSetToExcel(nullptr, &table, {"A=甲"}, {}, {}, {}, {}, {}, Path("b.xlsx"), &saved));
    EXPECT_EQ(desktop.revealed, QStringList{Path("b.xlsx")});
}

TEST_F(GridToExcelFileTest, DecliningToOverwriteSavesACopyName)
{
    WriteFile(Path("a.xlsx"), "old");
    WriteFile(Path("b.xlsx.xlsx"), "old");
    WriteFile(Path("c%2d.xlsx"), "old");
    const struct
    {
        const char *asked, *saved;
    } cases[] = {
        {"a.xlsx", "a - 副本.xlsx"},           {"a.xlsx", "a - 副本 (2).xlsx"},   {"a.xls", "a - 副本 (3).xlsx"},
        {"b.xlsx.xlsx", "b.xlsx - 副本.xlsx"}, {"c%2d.xlsx", "c%2d - 副本.xlsx"}, {"c%2d.xlsx", "c%2d - 副本 (2).xlsx"},
    };
    for (const auto &c : cases) {
        boxes.Answer(ui::IDNO);
        QString saved;
        EXPECT_TRUE(ExportDataSetToExcel(nullptr, &table, {"A=甲"}, {}, {}, {}, {}, {},
                                         Path(QString::fromUtf8(c.asked)), &saved));
        EXPECT_EQ(saved, Path(QString::fromUtf8(c.saved)));
        EXPECT_EQ(desktop.opened.value(desktop.opened.size() - 1), saved);
    }
    EXPECT_EQ(ReadAll(Path("a.xlsx")), "old");
    // One overwrite question per case, six in all.
    ASSERT_EQ(boxes.Requests().size(), 6u);
    for (const ui::MessageBoxRequest &r : boxes.Requests()) {
        EXPECT_EQ(r.text, "文件已经存在，是否覆盖该文件！");
        EXPECT_EQ(r.caption, "Message");
        EXPECT_EQ(r.icon, ui::MessageIcon::Question);
        EXPECT_EQ(r.buttons, (std::vector<int>{ui::IDYES, ui::IDNO}));
    }
}

TEST_F(GridToExcelFileTest, YesReplacesTheOldFileWhenTheNewOneIsSaved)
{
    WriteFile(Path("a.xlsx"), "old");
    boxes.Answer(ui::IDYES);
    ASSERT_TRUE(Export(QStringLiteral("a.xlsx")));
    EXPECT_EQ(exporter->FileName(), Path("a.xlsx"));
    EXPECT_EQ(Saved().cells.value("B3").value, "新");
    // Only the new a.xlsx is left, with no copy or temporary file beside it.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{"a.xlsx"});
}

TEST_F(GridToExcelFileTest, ACallerThatAskedAlreadyIsNotAskedAgain)
{
    WriteFile(Path("a.xlsx"), "old");
    QString saved;
    // The last argument true means the caller has already asked, so no question box appears.
    EXPECT_TRUE(ExportDataSetToExcel(nullptr, &table, {"A=甲"}, {}, {}, {}, {}, {}, Path("a.xlsx"), &saved, true));
    EXPECT_EQ(saved, Path("a.xlsx"));
    EXPECT_TRUE(boxes.Requests().empty());
    EXPECT_EQ(xlsxtest::ReadSheet(saved).cells.value("B3").value, "新");
    EXPECT_EQ(desktop.opened, QStringList{saved});

    // The question was about "b.xls"; the workbook goes to "b.xlsx", which is asked about.
    WriteFile(Path("b.xlsx"), "old");
    boxes.Answer(ui::IDNO);
    // The question was about b.xls, but b.xlsx is the file that exists, so the user is asked; No
    // gives the copy name.
    EXPECT_TRUE(ExportDataSetToExcel(nullptr, &table, {"A=甲"}, {}, {}, {}, {}, {}, Path("b.xls"), &saved, true));
    EXPECT_EQ(saved, Path("b - 副本.xlsx"));
    EXPECT_EQ(boxes.Texts(), QStringList{"文件已经存在，是否覆盖该文件！"});

    // A file open elsewhere is still not replaced.
    WriteFile(Path(".~lock.a.xlsx#"), "someone,host");
    // A lock file beside a.xlsx still stops the save; saved is cleared and an in-use message
    // follows.
    EXPECT_FALSE(ExportDataSetToExcel(nullptr, &table, {"A=甲"}, {}, {}, {}, {}, {}, Path("a.xlsx"), &saved, true));
    EXPECT_EQ(saved, QString());
    EXPECT_EQ(boxes.Texts().value(1), "文件正在使用中，操作被取消！");
}

TEST_F(GridToExcelFileTest, AFileOpenElsewhereIsNotReplaced)
{
    WriteFile(Path("a.xlsx"), "old");
    WriteFile(Path(".~lock.a.xlsx#"), "someone,host");
    // Even after Yes, the lock file keeps the old content.
    boxes.Answer(ui::IDYES);
    EXPECT_FALSE(Export(QStringLiteral("a.xlsx")));
    EXPECT_EQ(ReadAll(Path("a.xlsx")), "old");
    EXPECT_EQ(boxes.Texts(), (QStringList{"文件已经存在，是否覆盖该文件！", "文件正在使用中，操作被取消！"}));
    EXPECT_EQ(boxes.Requests().back().caption, "Message");
    EXPECT_TRUE(desktop.opened.isEmpty());
}

TEST_F(GridToExcelFileTest, AFailedSaveKeepsTheOldFileAndIsNoSuccess)
{
    WriteFile(Path("a.xlsx"), "old");
    boxes.Answer(ui::IDYES);
    // Files may not grow beyond a few bytes while the workbook is written: the writer fails.
    const auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
    rlimit old{};
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &old), 0);
    rlimit tiny = old;
    tiny.rlim_cur = 64;
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &tiny), 0);
    const bool saved = Export(QStringLiteral("a.xlsx"));
    setrlimit(RLIMIT_FSIZE, &old);
    std::signal(SIGXFSZ, oldHandler);

    EXPECT_FALSE(saved);
    EXPECT_EQ(ReadAll(Path("a.xlsx")), "old");
    // The failed write leaves no partial or temporary file.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{"a.xlsx"});
    ASSERT_EQ(boxes.Requests().size(), 2u);
    EXPECT_EQ(boxes.Requests()[1].icon, ui::MessageIcon::Error);
    EXPECT_EQ(boxes.Requests()[1].caption, "Message");
    // The error box names the target path.
    EXPECT_TRUE(boxes.Requests()[1].text.contains(Path("a.xlsx"))) << boxes.Requests()[1].text.toStdString();
    EXPECT_TRUE(desktop.opened.isEmpty());
}

TEST_F(GridToExcelFileTest, AWriteErrorIsShownAndNothingIsSaved)
{
    // More columns than a sheet has.
    QString saved = QStringLiteral("not asked");
    // 16384 captions plus the leading space column are more than a sheet's 16384 columns, so the
    // save must fail.
    EXPECT_FALSE(ExportDataSetToExcel(nullptr, &table, QStringList(16384, QStringLiteral("A=甲")), {}, {}, {}, {}, {},
                                      Path("wide.xlsx"), &saved));
    EXPECT_EQ(saved, QString());
    ASSERT_EQ(boxes.Requests().size(), 1u);
    EXPECT_EQ(boxes.Requests()[0].icon, ui::MessageIcon::Error);
    EXPECT_EQ(boxes.Requests()[0].caption, "Message");
    // Nothing is left in the folder.
    EXPECT_TRUE(QDir(dir.path()).isEmpty());
    EXPECT_TRUE(desktop.opened.isEmpty());
}

TEST_F(GridToExcelFileTest, ANameWithoutFolderIsAskedFor)
{
    dialogs.Answer(std::nullopt);
    exporter->SetDataSet(&table);
    // A name with no folder opens a save dialog; answering with nullopt cancels, so Execute
    // returns false.
    exporter->SetFileName(QStringLiteral("[1]?<a>|*.xls"));
    EXPECT_FALSE(exporter->Execute());
    ASSERT_EQ(dialogs.Requests().size(), 1u);
    EXPECT_EQ(dialogs.Requests()[0].kind, ui::FileDialogKind::Save);
    // The proposed name is cleaned: [ ] become 【 】, < > become 《 》, and ? | * are dropped.
    EXPECT_EQ(dialogs.Requests()[0].fileName, "【1】《a》.xls");
    EXPECT_TRUE(boxes.Requests().empty());
    EXPECT_TRUE(QDir(dir.path()).isEmpty());

    // An empty name proposes "未命名"; the chosen name is taken as it is.
    TDBGridEhToExcel unnamed;
    unnamed.SetDataSet(&table);
    dialogs.Answer(ui::FileDialogResult{Path("选[定].xls"), 1});
    EXPECT_TRUE(unnamed.Execute());
    EXPECT_EQ(dialogs.Requests()[1].fileName, "未命名");
    // The chosen name keeps its brackets; only the extension changes to .xlsx.
    EXPECT_EQ(unnamed.FileName(), Path("选[定].xlsx"));
    EXPECT_TRUE(QFile::exists(Path("选[定].xlsx")));
}

TEST_F(GridToExcelFileTest, OnlyTheFileNameIsCleanedNeverTheFolder)
{
    ASSERT_TRUE(QDir(dir.path()).mkdir(QStringLiteral("[2013]")));
    ASSERT_TRUE(Export(QStringLiteral("[2013]/a<b>?.xlsx")));
    // The folder "[2013]" stays as it is, and only the file part is cleaned.
    EXPECT_EQ(exporter->FileName(), Path("[2013]/a《b》.xlsx"));
    EXPECT_TRUE(QFile::exists(exporter->FileName()));
    EXPECT_TRUE(dialogs.Requests().empty());
}

} // namespace
