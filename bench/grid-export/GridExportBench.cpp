// The grid's workbook export of a dataset of 100,000 records and 8 columns (four texts, one of them
// with merged runs, four decimals; two title levels) with the default page of 65,535 rows, so two
// sheets, against a bare libxlsxwriter loop that writes the same values on the same two sheets, both
// in every iteration. Prints the median of the iterations' ratios and exits with 1 above 2; prints
// the process's peak memory.
#include "../common/PairedRuns.h"
#include "../common/RatioBenchMain.h"

#include "common/FakeDesktop.h"
#include "grid/DBGridEhToExcel.h"
#include "platform/data/TMemTableEh.h"

#include <QFile>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <xlsxwriter.h>

#include <cstdio>
#include <string>
#include <vector>

namespace {

constexpr int kRecords = 100000;
constexpr int kTexts = 4;
constexpr int kNumbers = 4;
constexpr int kColumns = kTexts + kNumbers;
constexpr int kFirstRecordRow = 3; // 0-based: an empty row and two title rows above

QString Text(int record, int col)
{
    // The first column repeats each value over ten records: its runs merge.
    return col == 0 ? QStringLiteral("类别%1").arg(record / 10)
                    : QStringLiteral("产品%1-%2").arg(record % 700).arg(col);
}

double Number(int record, int col)
{
    return record * 0.25 + col + 1;
}

struct Fixture
{
    TMemTableEh table{QStringLiteral("MMMain_")};
    QStringList captions;
    std::vector<std::string> texts;
    std::vector<double> numbers;

    Fixture()
    {
        for (int c = 0; c < kColumns; ++c) {
            const QString name = QStringLiteral("F%1").arg(c);
            table.AddField(name, c < kTexts ? ftWideString : ftBCD, 64);
            captions << QStringLiteral("%1=组%2|列%3").arg(name).arg(c / 2).arg(c);
        }
        table.Open();
        for (int r = 0; r < kRecords; ++r) {
            table.Append();
            for (int c = 0; c < kColumns; ++c) {
                if (c < kTexts) {
                    table.Fields(c)->SetAsString(Text(r, c));
                    texts.push_back(Text(r, c).toStdString());
                } else {
                    table.Fields(c)->SetAsString(QString::number(Number(r, c)));
                    numbers.push_back(Number(r, c));
                }
            }
            table.Post();
        }
        table.First();
    }
};

bool GridToExcel(Fixture &f, const QString &path)
{
    return ExportDataSetToExcel(nullptr, &f.table, f.captions, {QStringLiteral("F0")}, {}, {}, {}, {}, path);
}

bool BareLibxlsxwriter(const Fixture &f, const std::string &path)
{
    constexpr int pageRecords = 65535 - kFirstRecordRow;
    lxw_workbook *wb = workbook_new(path.c_str());
    lxw_format *title = workbook_add_format(wb);
    format_set_border(title, LXW_BORDER_THIN);
    format_set_bg_color(title, 0xBDD8F4);
    lxw_format *cell = workbook_add_format(wb);
    format_set_border(cell, LXW_BORDER_THIN);
    format_set_bg_color(cell, 0xFFFAEA);
    for (int first = 0, page = 1; first < kRecords; first += pageRecords, ++page) {
        lxw_worksheet *ws = workbook_add_worksheet(wb, ("Page" + std::to_string(page)).c_str());
        for (lxw_col_t c = 1; c <= kColumns; ++c)
            worksheet_write_string(ws, 2, c, "列", title);
        const int last = std::min(kRecords, first + pageRecords);
        for (int r = first; r < last; ++r) {
            const auto row = lxw_row_t(kFirstRecordRow + r - first);
            for (int c = 0; c < kTexts; ++c)
                worksheet_write_string(ws, row, lxw_col_t(1 + c), f.texts[size_t(r * kTexts + c)].c_str(), cell);
            for (int c = 0; c < kNumbers; ++c)
                worksheet_write_number(ws, row, lxw_col_t(1 + kTexts + c), f.numbers[size_t(r * kNumbers + c)], cell);
        }
    }
    return workbook_close(wb) == LXW_NO_ERROR;
}

// Both in every iteration; the reported time is the grid's export.
void BM_GridToExcelVsBare(benchmark::State &state)
{
    Fixture &f = *bench::SharedFixture<Fixture>();
    shelltest::FakeDesktop desktop; // the saved files are never opened
    QTemporaryDir dir;
    const std::string barePath = dir.filePath(QStringLiteral("bare.xlsx")).toStdString();
    bench::PairedRuns runs;
    bool ok = true;
    int n = 0;
    for (auto _ : state) {
        const QString path = dir.filePath(QStringLiteral("export%1.xlsx").arg(n++));
        state.SetIterationTime(
            runs.Run([&] { ok = GridToExcel(f, path) && ok; }, [&] { ok = BareLibxlsxwriter(f, barePath) && ok; }));
        QFile::remove(path);
    }
    if (!ok)
        state.SkipWithError("an export failed");
    state.SetItemsProcessed(state.iterations() * kRecords * kColumns);
    runs.Report(state, "export", "bare");
    bench::RecordGoal("grid workbook export / bare libxlsxwriter loop", runs.Ratio(), 2.0, true, runs.Low(),
                      runs.High());
}

BENCHMARK(BM_GridToExcelVsBare)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(9);

} // namespace

int main(int argc, char **argv)
{
    return bench::RunRatioBenchmarks<Fixture>(
        argc, argv, [] { std::printf("after building the table: %.0f MB resident\n", bench::ProcStatusMB("VmRSS")); },
        [] { std::printf("peak: %.0f MB resident\n", bench::ProcStatusMB("VmHWM")); });
}
