// Pasted clipboard text: split into cells, numbers recognised unless the cell is
// formatted as text, long digit codes kept whole.
#include "platform/excel/PastedText.h"
#include "platform/excel/Range.h"
#include "platform/excel/Workbook.h"

#include <gtest/gtest.h>

using namespace excel;

namespace {

// Accepted forms are surrounding blanks, a leading sign, comma groups of three, leading zeros, a
// bare leading or trailing point, and exponents. Refused are empty or blank text, a lone point or
// sign, percentages, dates, commas not in groups of three, "1e999" (which overflows a double), and
// long digit runs such as the 18-digit codes or sixteen decimal places.
TEST(PastedText, ReadsOnlyPlainNumbers)
{
    const struct
    {
        const char *text;
        std::optional<double> number;
    } cases[] = {
        {"0", 0.0},
        {"42", 42.0},
        {"-3.5", -3.5},
        {" +7 ", 7.0},
        {"1,234.5", 1234.5},
        {"007", 7.0},
        {".5", 0.5},
        {"5.", 5.0},
        {"1e3", 1000.0},
        {"123456789012345", 123456789012345.0},
        {"", std::nullopt},
        {" ", std::nullopt},
        {".", std::nullopt},
        {"-", std::nullopt},
        {"12%", std::nullopt},
        {"1,23", std::nullopt},
        {"abc", std::nullopt},
        {"2024-01-01", std::nullopt},
        {"1e999", std::nullopt},
        {"91110000600037341X", std::nullopt},
        {"911100006000373410", std::nullopt}, // 18 digits: a code, not a number
        {"0.1234567890123456", std::nullopt},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(ReadTypedNumber(QString::fromUtf8(c.text)), c.number);
    }
}

TEST(PastedText, FillsCellsFromTheFirstCellOn)
{
    Workbook book;
    Worksheet &sheet = book.Sheet(1);
    sheet.Column(3).SetNumberFormat(QStringLiteral("@"));
    // The clip splits on tabs into cells and on CRLF or LF into rows, starting at row 2, column 2.
    // Column 3 is formatted "@", so "12" and "1,234.5" stay text there. Column 4 reads "007" as 7
    // and "3" as 3. The tab-only last line and the two trailing NUL characters leave rows 4 and 5
    // empty, as the last two checks show.
    const QString clip = QStringLiteral("名称\t12\t007\r\n产品\t1,234.5\t3\n\t\t") + QChar(0) + QChar(0);
    sheet.Cells(2, 2).PasteText(clip);

    EXPECT_EQ(sheet.Value(2, 2), CellValue(QStringLiteral("名称")));
    EXPECT_EQ(sheet.Value(2, 3), CellValue(QStringLiteral("12"))) << "column 3 is formatted as text";
    EXPECT_EQ(sheet.Value(2, 4), CellValue(7.0));
    EXPECT_EQ(sheet.Value(3, 3), CellValue(QStringLiteral("1,234.5")));
    EXPECT_EQ(sheet.Value(3, 4), CellValue(3.0));
    EXPECT_TRUE(std::holds_alternative<std::monostate>(sheet.Value(4, 2)));
    EXPECT_TRUE(std::holds_alternative<std::monostate>(sheet.Value(5, 2)));
}

} // namespace
