// The data grid over a memory table of 10,000, 100,000 and 1,000,000 rows: open to the first frame
// (with the memory the open takes), scroll to the end and back, scroll page by page; and at 100,000
// rows sort by a column and redraw the sum footer after a figure changed. Opening grows with the rows
// (every row is read into the table); scrolling must cost the same whatever the row count: the grid
// reads only the rows on screen. Frame times are the time of one synchronous repaint of the grid's
// rows; footer times that of one repaint of the footer strip. The program ends with a summary of
// both per row count.
#include "../common/QtBench.h"
#include "common/ProductTreeFixture.h"

#include "platform/gridpack/TBaseDBGridEh.h"

#include <QApplication>
#include <QHeaderView>
#include <QScrollBar>
#include <benchmark/benchmark.h>
#include <malloc.h>

#include <chrono>
#include <cstdio>
#include <map>
#include <memory>
#include <vector>

namespace {

constexpr int kSortRows = 100000;
constexpr int kChildren = 99; // a heading every 100 rows, as a product catalogue has

struct Setup
{
    ProductTree data;
    TBaseDBGridEh grid;

    // extraFigures: decimal columns beside the catalogue's two, each with a sum footer, as the
    // products form has one per figure.
    Setup(int rowCount, bool tree, int extraFigures = 0) : data({}, tree)
    {
        QStringList figures = {QStringLiteral("SalesCount"), QStringLiteral("SalesValue")};
        for (int f = 1; f <= extraFigures; ++f) {
            figures.append(QStringLiteral("Figure%1").arg(f));
            data.source.columns.push_back({figures.back(), ftBCD, 0});
            data.table.AddField(figures.back(), ftBCD);
        }
        auto &rows = data.source.rows;
        rows.reserve(std::size_t(rowCount));
        int root = 0;
        for (int i = 1; i <= rowCount; ++i) {
            const bool heading = (i - 1) % (kChildren + 1) == 0;
            if (heading)
                root = i;
            rows.push_back(
                {QVariant(qlonglong(i)), QVariant(qlonglong(heading ? 0 : root)),
                 QVariant(QStringLiteral("产品%1").arg(i)), QVariant(heading),
                 heading ? QVariant() : QVariant(QString::number((i * 7919) % 10000) + QStringLiteral(".5")),
                 heading ? QVariant() : QVariant(QString::number((i * 104729) % 100000) + QStringLiteral(".125"))});
            for (int f = 1; f <= extraFigures; ++f)
                rows.back().push_back(heading ? QVariant()
                                              : QVariant(QString::number((i * f) % 1000) + QStringLiteral(".25")));
        }
        grid.resize(1000, 700);
        grid.SetDataSource(&data.ds);
        grid.BeginUpdate();
        const int figureWidth = extraFigures > 0 ? 80 : 160;
        for (const QString &name : QStringList{QStringLiteral("ProductName")} + figures.mid(0, 2)
                                       + QStringList{QStringLiteral("ProductCode")} + figures.mid(2)) {
            TColumnEh *c = grid.Columns().Add();
            c->FieldName = name;
            c->Width = name == QStringLiteral("ProductName") ? 160 : figureWidth;
            c->DisplayFormat = figures.contains(name) ? QStringLiteral("#,##0.###") : QString();
            c->Footer.ValueType =
                figures.contains(name) && (extraFigures > 0 || name == QStringLiteral("SalesValue")) ? fvtSum : fvtNon;
            c->Footer.DisplayFormat = QStringLiteral("#,##0.###");
        }
        grid.EndUpdate();
        grid.TitleParams.MultiTitle = true;
        grid.SetFooterRowCount(1);
        grid.SumList.Active = true;
        grid.SetOptionsEh({dghShowRecNo});
        grid.IndicatorParams.RecNoShowStep = 1;
        grid.show();
        QApplication::processEvents();
    }

    void Frame()
    {
        grid.View()->viewport()->repaint();
        grid.View()->verticalHeader()->viewport()->repaint();
    }
};

// What the summary at the end prints, per row count.
struct Figures
{
    double openMs = 0;
    double rssAtOpenMB = 0;
    double rssGrownMB = 0;
    double scrollFrameMs = 0;
    double pageFrameMs = 0;
};

std::map<int, Figures> &Summary()
{
    static std::map<int, Figures> figures;
    return figures;
}

void BM_OpenGrid(benchmark::State &state)
{
    const int rows = int(state.range(0));
    double before = 0;
    double opened = 0;
    std::size_t storage = 0;
    bool first = true; // later runs reuse the memory the first one gave back, RSS does not show them
    for (auto _ : state) {
        state.PauseTiming();
        auto s = std::make_unique<Setup>(rows, true);
        if (first) {
            malloc_trim(0);                        // what earlier runs gave back leaves the resident size
            before = bench::ProcStatusMB("VmRSS"); // the source rows are there already: the table and grid
        }
        state.ResumeTiming();
        s->data.table.Open();
        s->Frame();
        state.PauseTiming();
        if (first)
            opened = bench::ProcStatusMB("VmRSS");
        first = false;
        storage = s->data.table.StorageBytes();
        benchmark::DoNotOptimize(s->grid.RowCount());
        s.reset();
        state.ResumeTiming();
    }
    state.counters["rows"] = rows;
    state.counters["storage_MB"] = double(storage) / (1024.0 * 1024.0);
    state.counters["rss_at_open_MB"] = opened;
    state.counters["rss_grown_MB"] = opened - before;
    Figures &f = Summary()[rows];
    f.rssAtOpenMB = opened;
    f.rssGrownMB = opened - before;
}

// The time the library measured, kept for the summary.
struct OpenTimes : benchmark::ConsoleReporter
{
    OpenTimes() : ConsoleReporter(OO_None) {}
    void ReportRuns(const std::vector<Run> &runs) override
    {
        for (const Run &r : runs)
            if (r.benchmark_name().rfind("BM_OpenGrid/", 0) == 0 && r.iterations > 0)
                Summary()[int(r.counters.at("rows"))].openMs = r.GetAdjustedRealTime();
        ConsoleReporter::ReportRuns(runs);
    }
};

double MsPerIteration(const std::chrono::steady_clock::time_point &start, benchmark::IterationCount iterations)
{
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count()
           / double(iterations);
}

void BM_ScrollToEndAndBack(benchmark::State &state)
{
    const int rows = int(state.range(0));
    Setup s(rows, true);
    s.data.table.Open();
    QScrollBar *bar = s.grid.View()->verticalScrollBar();
    const auto start = std::chrono::steady_clock::now();
    for (auto _ : state) {
        bar->setValue(bar->maximum());
        s.Frame();
        bar->setValue(0);
        s.Frame();
    }
    // Two frames an iteration.
    Summary()[rows].scrollFrameMs = MsPerIteration(start, state.iterations()) / 2;
    state.counters["ms_per_frame"] = Summary()[rows].scrollFrameMs;
}

void BM_ScrollPageByPage(benchmark::State &state)
{
    const int rows = int(state.range(0));
    Setup s(rows, true);
    s.data.table.Open();
    QScrollBar *bar = s.grid.View()->verticalScrollBar();
    int value = 0;
    const auto start = std::chrono::steady_clock::now();
    for (auto _ : state) {
        value = value + bar->pageStep() > bar->maximum() ? 0 : value + bar->pageStep();
        bar->setValue(value);
        s.Frame();
    }
    Summary()[rows].pageFrameMs = MsPerIteration(start, state.iterations());
}

// 1,000,000 rows: fewer runs, each builds the source rows anew.
BENCHMARK(BM_OpenGrid)->Arg(10000)->Arg(100000)->ArgNames({"rows"})->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_OpenGrid)->Arg(1000000)->ArgNames({"rows"})->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_ScrollToEndAndBack)
    ->Arg(10000)
    ->Arg(100000)
    ->Arg(1000000)
    ->ArgNames({"rows"})
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ScrollPageByPage)
    ->Arg(10000)
    ->Arg(100000)
    ->Arg(1000000)
    ->ArgNames({"rows"})
    ->Unit(benchmark::kMicrosecond);

void PrintSummary()
{
    const auto &figures = Summary();
    if (figures.empty())
        return;
    std::printf("\n%10s %14s %14s %14s %16s %16s\n", "rows", "open_ms", "rss_open_MB", "rss_grown_MB",
                "scroll_frame_ms", "page_frame_ms");
    for (const auto &[rows, f] : figures)
        std::printf("%10d %14.1f %14.1f %14.1f %16.2f %16.2f\n", rows, f.openMs, f.rssAtOpenMB, f.rssGrownMB,
                    f.scrollFrameMs, f.pageFrameMs);
    const auto small = figures.find(10000), large = figures.find(1000000);
    if (small != figures.end() && large != figures.end() && small->second.openMs > 0 && small->second.scrollFrameMs > 0)
        std::printf("1,000,000 rows against 10,000 (100x the rows): open %.1fx, scroll frame %.2fx\n",
                    large->second.openMs / small->second.openMs,
                    large->second.scrollFrameMs / small->second.scrollFrameMs);
}

void BM_SortByColumn(benchmark::State &state)
{
    Setup s(kSortRows, state.range(0) != 0);
    s.data.table.Open();
    bool descending = false;
    for (auto _ : state) {
        s.data.table.SetSortOrder(descending ? QStringLiteral("SalesValue DESC") : QStringLiteral("SalesValue"));
        s.Frame();
        descending = !descending;
    }
}
BENCHMARK(BM_SortByColumn)->Arg(0)->Arg(1)->ArgNames({"tree"})->Unit(benchmark::kMillisecond);

// A figure of the current product changes (as the member types it) and the footer is drawn: every
// sum shown is over all 100,000 records, the folded ones included. folded: the top-level nodes
// collapsed, so nearly every record is off the view.
void BM_FooterAfterEdit(benchmark::State &state)
{
    const bool folded = state.range(0) != 0;
    Setup s(kSortRows, true, 8);
    s.data.table.Open();
    if (folded)
        s.data.table.FullCollapse();
    s.data.table.SetRecNo(2);
    s.data.table.Edit();
    TField *figure = s.data.table.FieldByName(QStringLiteral("SalesCount"));
    int sums = 0;
    for (int c = 0; c < s.grid.Columns().Count(); ++c)
        sums += s.grid.Columns()[c]->Footer.ValueType == fvtSum;
    int n = 0;
    for (auto _ : state) {
        figure->SetAsString(QString::number(++n % 1000));
        s.grid.FooterWidget()->repaint();
    }
    s.data.table.Cancel();
    state.counters["rows_shown"] = s.grid.RowCount();
    state.counters["sum_columns"] = sums;
}
BENCHMARK(BM_FooterAfterEdit)->Arg(0)->Arg(1)->ArgNames({"folded"})->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    bench::UseOffscreenPlatform();
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    OpenTimes reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    PrintSummary();
    return 0;
}
