// Writing a 10,000 x 12 sheet (half text, half numbers, every cell framed) through the
// workbook stand-in, against a bare libxlsxwriter loop writing the same cells to a
// file, both in every iteration. Target: the stand-in takes at most twice as long (the
// median of the iterations' own ratios); the program exits with 1 above.
#include "../common/BenchGoals.h"
#include "../common/PairedRuns.h"

#include "platform/excel/Range.h"
#include "platform/excel/Workbook.h"

#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <xlsxwriter.h>

#include <string>
#include <vector>

namespace {

constexpr int kRows = 10000;
constexpr int kCols = 12;

struct Data
{
    std::vector<QString> texts;    // as the stand-in's callers hold them
    std::vector<std::string> utf8; // as a bare C loop would hold them
    std::vector<double> numbers;
    Data()
    {
        for (int r = 0; r < kRows; ++r)
            for (int c = 0; c < kCols / 2; ++c) {
                const QString t = QStringLiteral("产品%1-%2").arg(r % 500).arg(c);
                texts.push_back(t);
                utf8.push_back(t.toStdString());
                numbers.push_back(r * 1.25 + c);
            }
    }
};

const Data &TheData()
{
    static const Data data;
    return data;
}

void WorkbookStandIn(const Data &d, const QString &path)
{
    excel::Workbook book;
    excel::Worksheet &sheet = book.Sheet(1);
    std::size_t i = 0;
    for (int r = 1; r <= kRows; ++r) {
        for (int c = 1; c <= kCols / 2; ++c, ++i) {
            sheet.Cells(r, 2 * c - 1).SetValue(d.texts[i]).SetBorderLineStyle(1);
            sheet.Cells(r, 2 * c).SetValue(d.numbers[i]).SetBorderLineStyle(1);
        }
    }
    book.SaveAs(path);
}

bool BareLibxlsxwriter(const Data &d, const std::string &path)
{
    lxw_workbook *wb = workbook_new(path.c_str());
    lxw_worksheet *ws = workbook_add_worksheet(wb, nullptr);
    lxw_format *framed = workbook_add_format(wb);
    format_set_border(framed, LXW_BORDER_THIN);
    std::size_t i = 0;
    for (lxw_row_t r = 0; r < kRows; ++r)
        for (lxw_col_t c = 0; c < kCols / 2; ++c, ++i) {
            worksheet_write_string(ws, r, static_cast<lxw_col_t>(2 * c), d.utf8[i].c_str(), framed);
            worksheet_write_number(ws, r, static_cast<lxw_col_t>(2 * c + 1), d.numbers[i], framed);
        }
    return workbook_close(wb) == LXW_NO_ERROR;
}

// Both in every iteration; the reported time is the stand-in's.
void BM_WorkbookStandInVsBare(benchmark::State &state)
{
    const Data &d = TheData();
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("standin.xlsx"));
    const std::string barePath = dir.filePath(QStringLiteral("bare.xlsx")).toStdString();
    bench::PairedRuns runs;
    bool ok = true;
    for (auto _ : state)
        state.SetIterationTime(
            runs.Run([&] { WorkbookStandIn(d, path); }, [&] { ok = BareLibxlsxwriter(d, barePath) && ok; }));
    if (!ok)
        state.SkipWithError("workbook_close failed");
    state.SetItemsProcessed(state.iterations() * kRows * kCols);
    runs.Report(state, "standin", "bare");
    bench::RecordGoal("workbook stand-in / bare libxlsxwriter loop", runs.Ratio(), 2.0, true, runs.Low(), runs.High());
}

BENCHMARK(BM_WorkbookStandInVsBare)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(15);

} // namespace
