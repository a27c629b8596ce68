// The in-memory workbook: typed values, merged areas, layered formats, column
// deletion and sheets, checked in memory and in the saved file.
#include "common/XlsxReader.h"

#include "platform/excel/Application.h"
#include "platform/excel/ExcelError.h"
#include "platform/excel/Range.h"

#include <QDate>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace excel;

namespace {

// Ref turns a CellRect into A1 notation, adding one to each coordinate, so the rect is zero-based.
// Column letters use bijective base 26. For example, c=27 gives n=28: (28-1)%26 is 1, giving 'B';
// then n=(28-1)/26 is 1, giving 'A'; then n becomes 0, so the result is "AB".
QString Ref(const CellRect &m)
{
    auto cell = [](int r, int c) {
        QString col;
        for (int n = c + 1; n > 0; n = (n - 1) / 26)
            col.prepend(QChar('A' + (n - 1) % 26));
        return col + QString::number(r + 1);
    };
    return cell(m.r1, m.c1) + ':' + cell(m.r2, m.c2);
}

// The areas are sorted so the comparison does not depend on the order MergedAreas returns them in.
QStringList Refs(const Worksheet &sheet)
{
    QStringList refs;
    for (const CellRect &m : sheet.MergedAreas())
        refs.append(Ref(m));
    refs.sort();
    return refs;
}

class WorkbookTest : public ::testing::Test
{
protected:
    // Save writes into the fixture's temporary folder and returns the path, so the xlsx reader can
    // open the file just written.
    QString Save(const QString &name = QStringLiteral("out.xlsx"))
    {
        const QString path = dir.filePath(name);
        book.SaveAs(path);
        return path;
    }

    QTemporaryDir dir;
    Workbook book;
    // The reference is bound when the fixture is built. It relies on book being declared, and so
    // constructed, before sheet.
    Worksheet &sheet = book.Sheet(1);
};

TEST_F(WorkbookTest, TextStaysTextAndNumbersStayNumbers)
{
    sheet.Cells(1, 1).SetValue(QStringLiteral("00123"));
    sheet.Cells(1, 2).SetValue(123.5);
    sheet.Cells(1, 3).SetValue(42);
    sheet.Cells(1, 4).SetValue(true);
    sheet.Cells(1, 5).SetValue(QStringLiteral("=1+1"));
    sheet.Cells(1, 6).SetValue(QStringLiteral("中文"));
    // The date is written as a day serial number in the 1900 date system: 2024-01-01 is 45292, and
    // adding 31 days for January and 29 for February gives 45352. The cell also gets the
    // yyyy-mm-dd format.
    sheet.Cells(1, 7).SetValue(QDate(2024, 3, 1));
    // An empty QVariant writes no cell at all, which the later H1 check confirms.
    sheet.Cells(1, 8).SetValue(QVariant());

    const auto file = xlsxtest::ReadSheet(Save());
    const struct
    {
        const char *ref, *type, *value;
    } expected[] = {
        {"A1", "s", "00123"}, {"B1", "n", "123.5"}, {"C1", "n", "42"},    {"D1", "b", "1"},
        {"E1", "s", "=1+1"},  {"F1", "s", "中文"},  {"G1", "n", "45352"},
    };
    for (const auto &e : expected) {
        SCOPED_TRACE(e.ref);
        ASSERT_TRUE(file.cells.contains(e.ref));
        EXPECT_EQ(file.cells[e.ref].type, e.type);
        EXPECT_EQ(file.cells[e.ref].value, QString::fromUtf8(e.value));
    }
    EXPECT_FALSE(file.cells.contains("H1"));
    EXPECT_FALSE(file.xml.contains("<f>")) << "text that looks like a formula must not become one";
    EXPECT_EQ(sheet.EffectiveFormat(1, 7).numberFormat, "yyyy-mm-dd");
}

// Each case's merges are applied in order. Overlapping areas grow to their union, repeatedly. An
// across merge makes one area per row. A one-cell area is not merged, and a repeated area
// collapses into one. In the third-area case, A1:A2 plus A2:C3 makes A1:C3; that union overlaps
// C3:D3, so the result is A1:D3.
TEST_F(WorkbookTest, MergedAreasNeverOverlapAndSingleCellsAreNotMerged)
{
    struct Merge
    {
        int r1, c1, r2, c2;
        bool across;
    };
    const struct Case
    {
        const char *name;
        std::vector<Merge> merges;
        QStringList expected;
    } cases[] = {
        {"single cell", {{1, 1, 1, 1, false}}, {}},
        {"overlap grows to the union", {{1, 1, 1, 2, false}, {1, 2, 2, 3, false}}, {"A1:C2"}},
        {"bridge swallows both neighbours", {{1, 1, 1, 2, false}, {1, 4, 1, 5, false}, {1, 2, 1, 4, false}}, {"A1:E1"}},
        {"union that reaches a third area takes it too",
         {{1, 1, 2, 1, false}, {3, 3, 3, 4, false}, {2, 1, 3, 3, false}},
         {"A1:D3"}},
        {"across merges row by row", {{1, 1, 2, 3, true}}, {"A1:C1", "A2:C2"}},
        {"across over a vertical area", {{1, 1, 2, 1, false}, {1, 1, 1, 3, true}}, {"A1:C2"}},
        {"same area twice", {{2, 2, 3, 3, false}, {2, 2, 3, 3, false}}, {"B2:C3"}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        Workbook b;
        Worksheet &s = b.Sheet(1);
        for (const Merge &m : c.merges)
            s.RangeOf(m.r1, m.c1, m.r2, m.c2).Merge(m.across);
        EXPECT_EQ(Refs(s), c.expected);
        // Every case reuses one path, and SaveAs replaces the file. The merges read back must
        // match the areas held in memory.
        const QString path = dir.filePath(QStringLiteral("m.xlsx"));
        b.SaveAs(path);
        QStringList written = xlsxtest::ReadSheet(path).merges;
        written.sort();
        EXPECT_EQ(written, c.expected);
    }
}

TEST_F(WorkbookTest, MergeKeepsOneValueInTheFirstCell)
{
    sheet.Cells(1, 1).SetValue(42);
    sheet.Cells(1, 2).SetValue(QStringLiteral("dropped"));
    // Merging A1:B2 keeps 42 in A1 and drops "dropped" from B1, both in memory and in the file.
    sheet.RangeOf(1, 1, 2, 2).Merge();
    // The first cell of an empty area takes the first value in reading order.
    sheet.Cells(1, 4).SetValue(QString());
    sheet.Cells(2, 5).SetValue(QStringLiteral("上年库存"));
    sheet.RangeOf(1, 4, 2, 5).Merge();

    EXPECT_EQ(sheet.Cells(1, 2).Value(), QVariant());
    EXPECT_EQ(sheet.Cells(1, 4).Value(), QStringLiteral("上年库存"));
    const auto file = xlsxtest::ReadSheet(Save());
    EXPECT_EQ(file.cells["A1"].type, "n");
    EXPECT_EQ(file.cells["A1"].value, "42");
    EXPECT_FALSE(file.cells.contains("B1"));
    EXPECT_EQ(file.cells["D1"].value, "上年库存");
    EXPECT_FALSE(file.cells.contains("E2"));
}

TEST_F(WorkbookTest, ACoveredCellTakesNoValueButMayBeCleared)
{
    // Rows 2 to 4 of column A are merged. A covered cell such as A3 accepts only clearing; only
    // the area's first cell, A2, accepts a value.
    sheet.RangeOf(2, 1, 4, 1).Merge();
    EXPECT_NO_THROW(sheet.Cells(3, 1).SetValue(QString()));
    EXPECT_THROW(sheet.Cells(3, 1).SetValue(QStringLiteral("x")), ExcelError);
    EXPECT_NO_THROW(sheet.Cells(2, 1).SetValue(QStringLiteral("x")));
}

TEST_F(WorkbookTest, FormatsLayerFromSheetToColumnToRowToCell)
{
    // The Rows() and Columns() calls here set the whole-sheet layer. Row 3 and column 2 add their
    // own layers, and cell (3,2) sits on top of all of them.
    sheet.Rows().SetFontName(QStringLiteral("黑体")).SetFontSize(10).SetRowHeight(26);
    sheet.Columns().SetColumnWidth(15).SetWrapText(true).SetHorizontalAlignment(3);
    sheet.Column(2).SetNumberFormat(QStringLiteral("@"));
    sheet.Row(3).SetFontBold(true);
    sheet.Cells(3, 2).SetFontSize(12).SetBorderLineStyle(1).SetInteriorColor(16046269);
    sheet.Cells(3, 2).SetValue(QStringLiteral("007"));
    sheet.Cells(4, 4).SetValue(1);

    // The effective format of (3,2) draws from every layer: the font name, wrap and centring from
    // the sheet, the text format from column 2, bold from row 3, and the size, border and fill
    // from the cell. Alignment 3 maps to Center and line style 1 maps to Thin.
    const CellFormat f = sheet.EffectiveFormat(3, 2);
    EXPECT_EQ(f.fontName, "黑体");
    EXPECT_EQ(f.fontSize, 12);
    EXPECT_TRUE(f.bold);
    EXPECT_TRUE(f.wrap);
    EXPECT_EQ(f.hAlign, HAlign::Center);
    EXPECT_TRUE(f.IsTextFormat());
    EXPECT_EQ(f.border, LineStyle::Thin);
    // 16046269 is 0xF4D8BD, read as blue F4, green D8, red BD, so the fill becomes 0xBDD8F4.
    EXPECT_EQ(f.fill, 0xBDD8F4u) << "$00BBGGRR becomes 0xRRGGBB";
    EXPECT_FALSE(sheet.EffectiveFormat(4, 4).bold);
    EXPECT_FALSE(sheet.EffectiveFormat(4, 4).Has(CellFormat::NumberFormat));
    // Row 100 and column 100 were never set directly, so they take the sheet-wide height and
    // width.
    EXPECT_EQ(sheet.RowHeight(100), 26);
    EXPECT_EQ(sheet.ColumnWidth(100), 15);

    // A later whole-sheet setting wins over what columns, rows and cells had.
    sheet.Rows().SetFontSize(9);
    // The later sheet-wide size of 9 overrides the cell's own 12.
    EXPECT_EQ(sheet.EffectiveFormat(3, 2).fontSize, 9);

    const QString path = Save();
    const QByteArray styles = xlsxtest::ReadZipEntry(path, "xl/styles.xml");
    EXPECT_TRUE(styles.contains("FFBDD8F4"));
    EXPECT_TRUE(styles.contains(QStringLiteral("黑体").toUtf8()));
    const auto file = xlsxtest::ReadSheet(path);
    EXPECT_EQ(file.cells["B3"].type, "s");
    EXPECT_EQ(file.cells["B3"].value, "007");
    // B3 and D4 must carry different style indexes, because their effective formats differ.
    EXPECT_NE(file.cells["B3"].style, file.cells["D4"].style);
    // The sheet-wide row height is written as the default row height. The sheet-wide column
    // settings are written as a column range reaching the last column, 16384.
    EXPECT_TRUE(file.xml.contains("defaultRowHeight=\"26\""));
    EXPECT_TRUE(file.xml.contains("max=\"16384\""));
}

TEST_F(WorkbookTest, DeletingAColumnShiftsCellsWidthsAndMergedAreas)
{
    for (int c = 1; c <= 5; ++c)
        sheet.Cells(1, c).SetValue(QString(QChar('a' + c - 1)));
    sheet.Column(4).SetColumnWidth(30);
    sheet.RangeOf(2, 2, 4, 2).Merge(); // inside the deleted column: gone
    sheet.RangeOf(5, 1, 5, 3).Merge(); // spans it: one column narrower
    sheet.RangeOf(6, 4, 6, 5).Merge(); // right of it: slides left
    sheet.RangeOf(7, 1, 7, 2).Merge(); // loses a column and becomes one cell: gone
    // Deleting column B moves C to B and E to D, and the width 30 moves from column 4 to column 3.
    // B2:B4 lies wholly inside the deleted column and disappears. A5:C5 shrinks to A5:B5, and
    // D6:E6 slides to C6:D6. A7:B7 shrinks to the single cell A7 and so is no longer a merge.
    sheet.Column(2).Delete();

    EXPECT_EQ(sheet.Cells(1, 2).Value(), "c");
    EXPECT_EQ(sheet.Cells(1, 4).Value(), "e");
    EXPECT_EQ(sheet.ColumnWidth(3), 30);
    EXPECT_EQ(Refs(sheet), (QStringList{"A5:B5", "C6:D6"}));
    // Deleting a two-by-two block, which is not a whole column, is refused.
    EXPECT_THROW(sheet.RangeOf(1, 1, 2, 2).Delete(), ExcelError);
}

TEST_F(WorkbookTest, SheetsAreNamedAndAddedAsTheProgramDoes)
{
    Application excel;
    EXPECT_EQ(Application::Version(), "16.0");
    // Before any workbook is added, asking for the active one throws.
    EXPECT_THROW(excel.RequireActiveWorkbook(), ExcelError);
    Workbook &wb = excel.AddWorkbook();
    ASSERT_EQ(wb.SheetCount(), 1);
    Worksheet &first = wb.Sheet(1);
    first.SetName(QStringLiteral("第一页"));
    // AddSheet after the first sheet places the new sheet at index 2 and makes it the active
    // sheet.
    Worksheet &second = wb.AddSheet(&first);
    EXPECT_EQ(wb.IndexOf(second), 2);
    EXPECT_EQ(&wb.ActiveSheet(), &second);
    second.SetName(QStringLiteral("Page2"));

    // The refused names are empty, containing ':' or brackets, wrapped in quotes, 32 characters
    // long, or equal to another sheet's name.
    const QString bad[] = {"", "a:b", "a[1]", "'quoted'", QString(32, 'x'), "第一页"};
    for (const QString &name : bad) {
        SCOPED_TRACE(name.toStdString());
        EXPECT_THROW(second.SetName(name), ExcelError);
    }
    EXPECT_EQ(second.Name(), "Page2");
    // A change of case alone in the sheet's own name is accepted.
    EXPECT_NO_THROW(second.SetName(QStringLiteral("page2")));
    EXPECT_THROW(wb.Sheet(3), ExcelError);
    // Quit closes every workbook, leaving a count of zero.
    excel.Quit();
    EXPECT_EQ(excel.WorkbookCount(), 0);
}

TEST_F(WorkbookTest, OutOfSheetCoordinatesAreRefused)
{
    // Coordinates are one-based, so row 0 and anything past kMaxRows or kMaxColumns is refused.
    EXPECT_THROW(sheet.Cells(0, 1), ExcelError);
    EXPECT_THROW(sheet.Cells(1, kMaxColumns + 1), ExcelError);
    EXPECT_THROW(sheet.Cells(kMaxRows + 1, 1), ExcelError);
    // A whole column cannot take a value, and a single cell cannot take a row height; both raise
    // ExcelError.
    EXPECT_THROW(sheet.Column(1).SetValue(1), ExcelError);
    EXPECT_THROW(sheet.Cells(1, 1).SetRowHeight(500), ExcelError);
}

} // namespace
