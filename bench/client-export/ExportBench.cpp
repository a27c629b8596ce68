// The client's grid export of a 10,000-row, 12-column grid (six text and six decimal columns,
// two-level titles) into an .xlsx file, against a bare libxlsxwriter loop writing the same cells
// with ready-made formats, both in every iteration. Prints the median of the iterations' ratios
// and exits with 1 above 2.
#include "../common/PairedRuns.h"
#include "../common/RatioBenchMain.h"

#include "client/GridExcelSheet.h"
#include "grid/DBGridEh.h"
#include "platform/data/TDataSource.h"
#include "platform/data/TMemTableEh.h"
#include "platform/excel/Workbook.h"

#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <xlsxwriter.h>

#include <string>
#include <vector>

namespace {

// Every iteration writes 10,000 × 12 = 120,000 cells per side, the figure reported as items
// processed below.
constexpr int kRows = 10000;
constexpr int kTextColumns = 6;
constexpr int kNumberColumns = 6;
const QString kCaption = QStringLiteral("产品产销存数据--基准测试");

// Text repeats every 500 rows: row 1234, column 3 gives "产品234-3", the same as row 734.
QString Text(int row, int col)
{
    return QStringLiteral("产品%1-%2").arg(row % 500).arg(col);
}

// Row 2, column 0 gives 2 × 1.25 + 0 + 1 = 3.5.
double Number(int row, int col)
{
    return row * 1.25 + col + 1;
}

// Columns pair up under one group (col / 2): columns 4 and 5 give "组2|列4" and "组2|列5". The bare
// loop splits at '|' to rebuild both title rows.
QString Title(int col)
{
    return QStringLiteral("组%1|列%2").arg(col / 2).arg(col);
}

// The grid, its table and the same cells as a C loop would hold them, built once.
struct Fixture
{
    TMemTableEh table{QStringLiteral("MMMain_")};
    TDataSource ds{QStringLiteral("DSMain_")};
    TDBGridEh grid;
    std::vector<std::string> texts;
    std::vector<double> numbers;

    Fixture()
    {
        // Text fields come first, so field index c is text for c < kTextColumns and number field c
        // sits at kTextColumns + c.
        for (int c = 0; c < kTextColumns; ++c)
            table.AddField(QStringLiteral("T%1").arg(c), ftWideString, 64);
        for (int c = 0; c < kNumberColumns; ++c)
            table.AddField(QStringLiteral("N%1").arg(c), ftBCD);
        table.Open();
        for (int r = 0; r < kRows; ++r) {
            table.Append();
            for (int c = 0; c < kTextColumns; ++c) {
                table.Fields(c)->SetAsString(Text(r, c));
                // Kept row-major, at r * kTextColumns + c, the index the bare loop reads back.
                texts.push_back(Text(r, c).toStdString());
            }
            for (int c = 0; c < kNumberColumns; ++c) {
                // The decimal field is filled from the number's text, while the bare loop gets the
                // double itself.
                table.Fields(kTextColumns + c)->SetAsString(QString::number(Number(r, c)));
                numbers.push_back(Number(r, c));
            }
            table.Post();
        }
        table.First();
        ds.SetDataSet(&table);
        // One grid column per table field, in field order, so grid column c shows field c under
        // Title(c).
        for (int c = 0; c < table.FieldCount(); ++c) {
            TColumnEh *col = grid.Columns().Add();
            col->FieldName = table.Fields(c)->FieldName();
            col->Title.Caption = Title(c);
        }
        grid.SetDataSource(&ds);
    }
};

void GridExport(Fixture &f, const QString &path)
{
    excel::Workbook book;
    client::WriteGridSheet(book.Sheet(1), f.grid, kCaption);
    book.SaveAs(path);
}

// Lays out what the grid export writes: row 0 is the caption merged over all 12 columns, row 1
// holds the group titles merged over each pair, row 2 the column titles, and the data starts at
// row 3. It is false only when closing the workbook fails.
bool BareLibxlsxwriter(const Fixture &f, const std::string &path)
{
    const std::string caption = kCaption.toStdString();
    constexpr int columns = kTextColumns + kNumberColumns;
    lxw_workbook *wb = workbook_new(path.c_str());
    lxw_worksheet *ws = workbook_add_worksheet(wb, "第一页");
    lxw_format *framed = workbook_add_format(wb);
    format_set_border(framed, LXW_BORDER_THIN);
    lxw_format *text = workbook_add_format(wb);
    format_set_border(text, LXW_BORDER_THIN);
    // The "@" text format keeps the text cells stored as text.
    format_set_num_format(text, "@");
    worksheet_merge_range(ws, 0, 0, 0, columns - 1, caption.c_str(), framed);
    // Stepping by 2 over an even column count keeps c + 1 within the last column, 11.
    for (int c = 0; c < columns; c += 2) {
        const std::string group = Title(c).section(u'|', 0, 0).toStdString();
        worksheet_merge_range(ws, 1, lxw_col_t(c), 1, lxw_col_t(c + 1), group.c_str(), framed);
    }
    for (int c = 0; c < columns; ++c)
        worksheet_write_string(ws, 2, lxw_col_t(c), Title(c).section(u'|', 1).toStdString().c_str(), framed);
    for (lxw_row_t r = 0; r < kRows; ++r) {
        for (lxw_col_t c = 0; c < kTextColumns; ++c)
            worksheet_write_string(ws, r + 3, c, f.texts[r * kTextColumns + c].c_str(), text);
        for (lxw_col_t c = 0; c < kNumberColumns; ++c)
            worksheet_write_number(ws, r + 3, kTextColumns + c, f.numbers[r * kNumberColumns + c], framed);
    }
    // Closing is what writes the file, so its result is the only error checked.
    return workbook_close(wb) == LXW_NO_ERROR;
}

// Both in every iteration; the reported time is the grid export's.
void BM_GridExportVsBare(benchmark::State &state)
{
    Fixture &f = *bench::SharedFixture<Fixture>();
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("export.xlsx"));
    const std::string barePath = dir.filePath(QStringLiteral("bare.xlsx")).toStdString();
    bench::PairedRuns runs;
    // The call runs first and its result is ANDed in, so one failed iteration keeps the flag false
    // for the rest.
    bool bareOk = true;
    for (auto _ : state)
        state.SetIterationTime(
            runs.Run([&] { GridExport(f, path); }, [&] { bareOk = BareLibxlsxwriter(f, barePath) && bareOk; }));
    // A failed bare write would make the ratio meaningless, so the run is marked as an error.
    if (!bareOk)
        state.SkipWithError("workbook_close failed");
    state.SetItemsProcessed(state.iterations() * kRows * (kTextColumns + kNumberColumns));
    runs.Report(state, "export", "bare");
    bench::RecordGoal("grid export / bare libxlsxwriter loop", runs.Ratio(), 2.0, true, runs.Low(), runs.High());
}

// With manual time, only the grid export's seconds passed to SetIterationTime count as the
// iteration time.
BENCHMARK(BM_GridExportVsBare)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(15);

} // namespace

int main(int argc, char **argv)
{
    return bench::RunRatioBenchmarks<Fixture>(
        argc, argv, [] {}, [] {});
}
