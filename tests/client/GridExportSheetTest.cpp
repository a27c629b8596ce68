// The grid export written into a sheet and into an .xlsx file: the products form's worked
// example, the whole tree with collapsed branches, values by field type, paths kept whole, and
// paths carried as text in a grid tagged 99.
#include "common/XlsxReader.h"

#include "ExportGridFixture.h"

#include "platform/data/DataErrors.h"
#include "platform/excel/Worksheet.h"

#include <QDate>
#include <QHeaderView>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// Products: ProductName, two figures with three-level captions, then the tree's key and parent.
const std::vector<FieldSpec> kProductFields = {{"ProductName", ftWideString, "产品名称"},
                                               {"LastInventoryCount", ftBCD, "上年库存|数量|台/套"},
                                               {"LastInventoryValue", ftBCD, "上年库存|价值|万元"},
                                               {"Root", ftInteger, nullptr},
                                               {"Code", ftInteger, nullptr}};

// Builds one products row in the order of kProductFields. In every call here, Root holds the Code
// of the parent row, and 0 marks a top-level row. The two figures may be an invalid QVariant, as
// they are for heading rows.
QVariantList Product(const char *name, const QVariant &count, const QVariant &value, int root, int code)
{
    return {QString::fromUtf8(name), count, value, root, code};
}

// Converts to letters in base 26 with no zero digit. Each pass takes (c-1)%26 as the next letter
// to the left, then moves on to (c-1)/26. For example, col 28 gives 27%26=1, so 'B', then c=1
// gives 'A', and Ref(5,28) is "AB5". Col 26 gives 'Z' and then stops.
QString Ref(int row, int col) // 1-based -> "A1"
{
    QString letters;
    for (int c = col; c > 0; c = (c - 1) / 26)
        letters.prepend(QChar(u'A' + (c - 1) % 26));
    return letters + QString::number(row);
}

// MergedAreas holds 0-based corners, so each side is shifted by one. For example,
// {r1=0,c1=0,r2=0,c2=3} becomes "A1:D1". The list is sorted so the comparison does not depend on
// the order in which the sheet stores its areas.
QStringList MergeRefs(const excel::Worksheet &sheet)
{
    QStringList out;
    for (const excel::CellRect &m : sheet.MergedAreas())
        out << Ref(m.r1 + 1, m.c1 + 1) + u':' + Ref(m.r2 + 1, m.c2 + 1);
    out.sort();
    return out;
}

// Splits a reference such as "C5" into letters and row, then folds the letters back into a 1-based
// column. "C" gives 3, and "AB" gives 1*26+2=28. A reference that does not match leaves both
// captures empty, which reads as row 0, column 0.
QVariant At(const excel::Worksheet &sheet, const char *ref)
{
    const QRegularExpressionMatch m = QRegularExpression(QStringLiteral("^([A-Z]+)(\\d+)$")).match(QLatin1String(ref));
    int col = 0;
    for (QChar c : m.captured(1))
        col = col * 26 + (c.unicode() - u'A' + 1);
    return excel::CellValueToVariant(sheet.Value(m.captured(2).toInt(), col));
}

// The number format code of each cell style of a saved workbook (xl/styles.xml, cellXfs in
// order); "@" is text, whether written as the built-in format 49 or as a format of its own.
QStringList CellStyleNumberFormats(const QString &path)
{
    const QString styles = QString::fromUtf8(xlsxtest::ReadZipEntry(path, QStringLiteral("xl/styles.xml")));
    // The workbook lists only the formats it defines itself. The ids 0 and 49 are therefore seeded
    // here, and any numFmt the file declares replaces its entry.
    QMap<int, QString> codes{{0, QStringLiteral("General")}, {49, QStringLiteral("@")}};
    auto fmt =
        QRegularExpression(QStringLiteral("<numFmt numFmtId=\"(\\d+)\" formatCode=\"([^\"]*)\"")).globalMatch(styles);
    while (fmt.hasNext()) {
        const QRegularExpressionMatch m = fmt.next();
        codes[m.captured(1).toInt()] = m.captured(2);
    }
    // Only the cellXfs section is scanned, because cellStyleXfs also holds <xf> entries. This way,
    // position i in the result is the style index that a cell's s attribute refers to.
    const qsizetype begin = styles.indexOf(QStringLiteral("<cellXfs"));
    const qsizetype end = styles.indexOf(QStringLiteral("</cellXfs>"));
    QStringList formats;
    auto xf =
        QRegularExpression(QStringLiteral("<xf [^>]*numFmtId=\"(\\d+)\"")).globalMatch(styles.mid(begin, end - begin));
    while (xf.hasNext())
        formats << codes.value(xf.next().captured(1).toInt());
    return formats;
}

// The title is on row 1. The three-level captions "上年库存|数量|台/套" take rows 2–4, and data starts on
// row 5. The tree's two levels give the name two columns, so 产品名称 spans A2:B4. 上年库存 spans its two
// figures C2:D2, and heading A spans its children's rows A5:A6. Root and Code have no caption and
// stay out, so E2 is empty. The heading A has no row of its own, so nothing is written on row 7.
TEST(GridExportSheet, WorkedExampleOfTheProductsForm)
{
    ExportGrid g(kProductFields,
                 {Product("A", QVariant(), QVariant(), 0, 1), Product("P", 10, QStringLiteral("1.5"), 1, 2),
                  Product("Q", 3, QStringLiteral("2.25"), 1, 3)},
                 QStringLiteral("产品产销存数据--某公司--2024年报"));
    // Must come before Export for the name to be split over one column per tree level.
    g.ShowAsTree();
    const excel::Worksheet &sheet = g.Export();

    const QStringList merges = {"A1:D1", "A2:B4", "A5:A6", "C2:D2"};
    EXPECT_EQ(MergeRefs(sheet), merges);
    const struct
    {
        const char *ref;
        QVariant value;
    } cells[] = {
        {"A1", QStringLiteral("产品产销存数据--某公司--2024年报")},
        {"A2", QStringLiteral("产品名称")},
        {"C2", QStringLiteral("上年库存")},
        {"C3", QStringLiteral("数量")},
        {"D3", QStringLiteral("价值")},
        {"C4", QStringLiteral("台/套")},
        {"D4", QStringLiteral("万元")},
        {"A5", QStringLiteral("A")},
        {"B5", QStringLiteral("P")},
        {"B6", QStringLiteral("Q")},
        {"C5", 10.0},
        {"D5", 1.5},
        {"C6", 3.0},
        {"D6", 2.25},
        {"A7", QVariant()},
        {"E2", QVariant()},
    };
    for (const auto &c : cells)
        EXPECT_EQ(At(sheet, c.ref), c.value) << c.ref;
    // The sheet takes a fixed name, not the title.
    EXPECT_EQ(sheet.Name(), QStringLiteral("第一页"));
    // The arguments are 1-based row and column: (3,3) is heading cell C3, and (6,4) is data cell
    // D6. Both the headings and the data get thin borders.
    EXPECT_EQ(sheet.EffectiveFormat(3, 3).border, excel::LineStyle::Thin);
    EXPECT_EQ(sheet.EffectiveFormat(6, 4).border, excel::LineStyle::Thin);
    EXPECT_EQ(sheet.EffectiveFormat(6, 4).fontName, QStringLiteral("黑体"));

    // The same read back from the written file.
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("products.xlsx"));
    // The saved workbook must carry the same merges and values as the sheet in memory.
    g.book.SaveAs(path);
    const xlsxtest::Sheet file = xlsxtest::ReadSheet(path);
    QStringList fileMerges = file.merges;
    fileMerges.sort();
    EXPECT_EQ(fileMerges, merges);
    for (const auto &c : cells) {
        const auto it = file.cells.constFind(QString::fromLatin1(c.ref));
        // A cell expected to be empty may be absent from the file or present with no value.
        if (!c.value.isValid()) {
            EXPECT_TRUE(it == file.cells.constEnd() || it->value.isEmpty()) << c.ref;
            continue;
        }
        // This is an ASSERT, so the iterator is never dereferenced at end().
        ASSERT_NE(it, file.cells.constEnd()) << c.ref;
        // Figures, including the BCD string "1.5", must be stored as numeric cells ("n"). Captions
        // and names must be shared strings ("s").
        if (c.value.typeId() == QMetaType::Double) {
            EXPECT_EQ(it->type, QStringLiteral("n")) << c.ref;
            EXPECT_EQ(it->value.toDouble(), c.value.toDouble()) << c.ref;
        } else {
            EXPECT_EQ(it->type, QStringLiteral("s")) << c.ref;
            EXPECT_EQ(it->value, c.value.toString()) << c.ref;
        }
    }
}

TEST(GridExportSheet, WalksTheWholeTreeAndLeavesTheGridWhereItWas)
{
    // Two levels of headings; a product name with a blank and one holding "|" stay whole; two
    // sub-headings named alike under different headings keep their own cells.
    ExportGrid g(kProductFields,
                 {Product("电焊机", {}, {}, 0, 1), Product("其他", {}, {}, 1, 2), Product("手工 弧焊机", 1, 1, 2, 3),
                  Product("埋弧|焊机", 2, 2, 2, 4), Product("切割机", {}, {}, 0, 5), Product("其他", {}, {}, 5, 6),
                  Product("等离子切割机", 3, 3, 6, 7), Product("激光切割机", 4, 4, 5, 8)},
                 QStringLiteral("产品"));
    g.ShowAsTree();
    // Collapses every branch, then opens only the current first record (电焊机). Next then moves to
    // its child 其他. The export has to visit all eight records anyway and then put back exactly
    // this view and current record.
    g.table.FullCollapse();
    g.table.SetTreeNodeExpanded(g.table.CurrentSlot(), true); // 电焊机 open, 其他 below it closed
    g.table.Next();
    // Taken before the export, so the three checks below prove the walk restored the visible count
    // and the current record and re-enabled the controls.
    const int visibleBefore = g.table.RecordCount();
    const TDataSet::Slot currentBefore = g.table.CurrentSlot();

    const excel::Worksheet &sheet = g.Export();
    EXPECT_EQ(g.table.RecordCount(), visibleBefore);
    EXPECT_EQ(g.table.CurrentSlot(), currentBefore);
    EXPECT_FALSE(g.table.ControlsDisabled());

    // Depth 3: 电焊机 > 其他 > two products, 切割机 > 其他 > one, 切割机 > 激光切割机.
    const struct
    {
        const char *a, *b, *c;
        double count;
    } rows[] = {{"电焊机", "其他", "手工 弧焊机", 1},
                {"", "", "埋弧|焊机", 2},
                {"切割机", "其他", "等离子切割机", 3},
                {"", "激光切割机", "", 4}};
    for (int i = 0; i < 4; ++i) {
        // Depth 3 gives three name columns, A–C, and headings on rows 2–4, so data starts on row
        // 5. Ancestors repeated on later rows read as "" because they are merged with the cell
        // above. 激光切割机 is a leaf at depth 2, so its column C is empty.
        const int r = 5 + i;
        EXPECT_EQ(excel::CellValueText(sheet.Value(r, 1)), QString::fromUtf8(rows[i].a)) << r;
        EXPECT_EQ(excel::CellValueText(sheet.Value(r, 2)), QString::fromUtf8(rows[i].b)) << r;
        EXPECT_EQ(excel::CellValueText(sheet.Value(r, 3)), QString::fromUtf8(rows[i].c)) << r;
        EXPECT_EQ(sheet.Value(r, 4), excel::CellValue(rows[i].count)) << r;
    }
    // The two 其他 cells stay apart: B5:B6 covers the first one, and B7 holds the second alone. The
    // leaf 激光切割机 is merged across to C as B8:C8. The title spans A1:E1, which is three name
    // columns plus two figures.
    const QStringList merges = {"A1:E1", "A2:C4", "A5:A6", "A7:A8", "B5:B6", "B8:C8", "D2:E2"};
    EXPECT_EQ(MergeRefs(sheet), merges);
}

TEST(GridExportSheet, NumbersAsNumbersZeroEmptyTextsAsTypedText)
{
    const std::vector<FieldSpec> fields = {
        {"Code", ftWideString, "编码"}, {"Phone", ftWideString, "电话"}, {"Count", ftInteger, "数量"},
        {"Big", ftLargeint, "大数"},    {"Value", ftBCD, "金额"},        {"Ratio", ftFloat, "比例"},
        {"Used", ftBoolean, "使用"},    {"Day", ftDateTime, "日期"},     {"Memo", ftWideMemo, "备注"}};
    // Midnight and noon of the same day are used, to show that the cell format depends on whether
    // the value has a time part.
    const QDateTime day(QDate(2024, 3, 5), QTime(0, 0));
    const QDateTime moment(QDate(2024, 3, 5), QTime(12, 0));
    ExportGrid g(
        fields,
        {{QStringLiteral("007"), QStringLiteral("0571-88886666"), 0, 0, QStringLiteral("0"), 0.0, false, day,
          QStringLiteral("=1+1")},
         {QStringLiteral("1E5"), QStringLiteral("+86 138"), 12, qlonglong(1234567890123456789LL),
          QStringLiteral("-2.5"), 0.125, true, moment, QVariant()},
         {QVariant(), QVariant(), QVariant(), QVariant(), QVariant(), QVariant(), QVariant(), QVariant(), QVariant()}},
        QStringLiteral("值"));
    const excel::Worksheet &sheet = g.Export();

    using excel::CellValue;
    // Row 0 shows that numeric zeros are left blank, while false stays false. "007",
    // "0571-88886666" and "=1+1" stay as text and are not turned into numbers or a formula. Row 1
    // shows that "1E5" stays text and that the 19-digit Largeint is written as its decimal string.
    // A double could not carry all 19 digits. Dates become serial days: 2024-03-05 is 45356, and
    // noon adds .5. Row 2 shows that null in every field gives empty cells.
    const std::vector<std::vector<CellValue>> expected = {
        {QStringLiteral("007"), QStringLiteral("0571-88886666"), CellValue(), CellValue(), CellValue(), CellValue(),
         false, 45356.0, QStringLiteral("=1+1")},
        {QStringLiteral("1E5"), QStringLiteral("+86 138"), 12.0, QStringLiteral("1234567890123456789"), -2.5, 0.125,
         true, 45356.5, CellValue()},
        {CellValue(), CellValue(), CellValue(), CellValue(), CellValue(), CellValue(), CellValue(), CellValue(),
         CellValue()}};
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 9; ++c)
            EXPECT_EQ(sheet.Value(3 + r, 1 + c), expected[size_t(r)][size_t(c)]) << "row " << r << " column " << c;
    // Text columns are formatted as text (so a number typed over them stays text); dates as dates.
    for (int r = 3; r <= 5; ++r) {
        // Columns 1 and 9 are the wide-string Code and the memo, and column 3 is the integer
        // Count.
        EXPECT_TRUE(sheet.EffectiveFormat(r, 1).IsTextFormat());
        EXPECT_TRUE(sheet.EffectiveFormat(r, 9).IsTextFormat());
        EXPECT_FALSE(sheet.EffectiveFormat(r, 3).IsTextFormat());
    }
    EXPECT_EQ(sheet.EffectiveFormat(3, 8).numberFormat, QStringLiteral("yyyy-mm-dd"));
    EXPECT_EQ(sheet.EffectiveFormat(4, 8).numberFormat, QStringLiteral("yyyy-mm-dd hh:mm:ss"));

    // In the file: text cells are shared strings in a text-formatted style, numbers numbers.
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("values.xlsx"));
    g.book.SaveAs(path);
    const xlsxtest::Sheet file = xlsxtest::ReadSheet(path);
    // Index i holds the format of style i, so a cell's style attribute looks up its format
    // directly.
    const QStringList numFmts = CellStyleNumberFormats(path);
    // I3 is "=1+1". Like the codes and phone numbers, it must be a shared string in an "@" style.
    for (const char *ref : {"A3", "B3", "A4", "B4", "I3"}) {
        const xlsxtest::SheetCell cell = file.cells.value(QString::fromLatin1(ref));
        EXPECT_EQ(cell.type, QStringLiteral("s")) << ref;
        EXPECT_EQ(numFmts.value(cell.style), QStringLiteral("@")) << ref;
    }
    EXPECT_EQ(file.cells.value(QStringLiteral("A3")).value, QStringLiteral("007"));
    EXPECT_EQ(file.cells.value(QStringLiteral("B3")).value, QStringLiteral("0571-88886666"));
    EXPECT_EQ(file.cells.value(QStringLiteral("C4")).type, QStringLiteral("n"));
    // The zero in Count is written with no value.
    EXPECT_TRUE(file.cells.value(QStringLiteral("C3")).value.isEmpty());
}

TEST(GridExportSheet, PathsWrittenIntoTheFirstColumnOfAGridTagged99)
{
    ExportGrid g({{"Path", ftWideString, "类别"}, {"Value", ftBCD, "金额"}},
                 {{QStringLiteral("华东|浙江|杭州"), 1},
                  {QStringLiteral("华东|浙江|宁波"), 2},
                  {QStringLiteral("华东|江苏"), 3},
                  {QStringLiteral("华北|\"北 京\""), 4}},
                 QStringLiteral("地区"));
    // With tag 99, the "|"-separated paths of the first column are spread over one column per
    // level: 华东|浙江|杭州 gives three.
    g.grid->Tag = 99;
    const excel::Worksheet &sheet = g.Export();
    // 华东 covers rows 3–5 and 浙江 covers rows 3–4. The shorter paths 华东|江苏 and 华北|"北 京" end at depth
    // 2, so their last part is merged across to column C. 类别 spans A2:C2.
    const QStringList merges = {"A1:D1", "A2:C2", "A3:A5", "B3:B4", "B5:C5", "B6:C6"};
    EXPECT_EQ(MergeRefs(sheet), merges);
    EXPECT_EQ(excel::CellValueText(sheet.Value(2, 1)), QStringLiteral("类别"));
    // The quotes around "北 京" are dropped, and the inner blank is kept.
    EXPECT_EQ(excel::CellValueText(sheet.Value(6, 2)), QStringLiteral("北 京"));
    EXPECT_EQ(sheet.Value(6, 4), excel::CellValue(4.0));
}

TEST(GridExportSheet, HiddenColumnsStayOutAndAMissingFieldIsReported)
{
    ExportGrid g({{"A", ftWideString, "甲"}, {"B", ftWideString, "乙"}, {"C", ftWideString, "丙"}},
                 {{QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c")}}, QStringLiteral("表"));
    // The hidden column's values and caption are left out, so C's value lands in column 2 and the
    // title spans only A1:B1.
    g.grid->Columns()[1]->Visible = false;
    const excel::Worksheet &sheet = g.Export();
    EXPECT_EQ(excel::CellValueText(sheet.Value(3, 2)), QStringLiteral("c"));
    EXPECT_EQ(MergeRefs(sheet), QStringList{"A1:B1"});

    ExportGrid bad({{"A", ftWideString, "甲"}}, {{QStringLiteral("a")}}, QStringLiteral("表"));
    // Adds a column whose field does not exist in the table. Export must throw EDatabaseError
    // naming the field. An exception of another type would fail the test as uncaught.
    bad.grid->Columns().Add()->FieldName = QStringLiteral("Nowhere");
    try {
        bad.Export();
        ADD_FAILURE() << "exported";
    } catch (const EDatabaseError &e) {
        EXPECT_TRUE(e.Message().contains(QStringLiteral("Nowhere"))) << e.what();
    }
}

TEST(GridExportSheet, ColumnsGoInTheOrderTheMemberMovedThemTo)
{
    ExportGrid g({{"A", ftWideString, "甲"}, {"B", ftWideString, "乙"}, {"C", ftWideString, "丙"}},
                 {{QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c")}}, QStringLiteral("表"));
    // The member drags 丙 in front of 甲 by its title.
    QHeaderView *titles = g.grid->View()->horizontalHeader();
    // visualIndex(2) is where 丙 sits now. Moving it to 0 changes only the header's visual order,
    // not Columns(), so the export must follow what is shown on screen.
    titles->moveSection(titles->visualIndex(2), 0);
    const excel::Worksheet &sheet = g.Export();
    EXPECT_EQ(excel::CellValueText(sheet.Value(2, 1)), QStringLiteral("丙"));
    EXPECT_EQ(excel::CellValueText(sheet.Value(2, 2)), QStringLiteral("甲"));
    EXPECT_EQ(excel::CellValueText(sheet.Value(2, 3)), QStringLiteral("乙"));
    EXPECT_EQ(excel::CellValueText(sheet.Value(3, 1)), QStringLiteral("c"));
    EXPECT_EQ(excel::CellValueText(sheet.Value(3, 2)), QStringLiteral("a"));
    EXPECT_EQ(excel::CellValueText(sheet.Value(3, 3)), QStringLiteral("b"));
}

} // namespace
