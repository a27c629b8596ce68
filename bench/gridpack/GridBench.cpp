// The data grid over a 100,000-row memory table: open, scroll to the end and back, sort by a
// column, redraw the sum footer after a figure changed. Scrolling must cost the same whatever the
// row count: the grid reads only the rows on screen. Frame times are the time of one synchronous
// repaint of the grid's rows; footer times that of one repaint of the footer strip.
#include "../../tests/common/ProductTreeFixture.h"
#include "../common/QtBench.h"

#include "platform/gridpack/TBaseDBGridEh.h"

#include <QApplication>
#include <QHeaderView>
#include <QScrollBar>
#include <benchmark/benchmark.h>

namespace {

constexpr int kRows = 100000;
constexpr int kChildren = 99; // a heading every 100 rows, as a product catalogue has

struct Setup
{
    ProductTree data;
    TBaseDBGridEh grid;

    // extraFigures: decimal columns beside the catalogue's two, each with a sum footer, as the
    // products form has one per figure.
    explicit Setup(bool tree, int extraFigures = 0) : data({}, tree)
    {
        QStringList figures = {QStringLiteral("SalesCount"), QStringLiteral("SalesValue")};
        for (int f = 1; f <= extraFigures; ++f) {
            figures.append(QStringLiteral("Figure%1").arg(f));
            data.source.columns.push_back({figures.back(), ftBCD, 0});
            data.table.AddField(figures.back(), ftBCD);
        }
        auto &rows = data.source.rows;
        rows.reserve(kRows);
        int root = 0;
        for (int i = 1; i <= kRows; ++i) {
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

void BM_OpenGrid(benchmark::State &state)
{
    double before = 0;
    double opened = 0;
    std::size_t storage = 0;
    bool first = true; // later runs reuse the memory the first one gave back, RSS does not show them
    for (auto _ : state) {
        state.PauseTiming();
        auto s = std::make_unique<Setup>(true);
        if (first)
            before = bench::ProcStatusMB("VmRSS"); // the source rows are there already; measure the table and grid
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
    state.counters["rows"] = kRows;
    state.counters["storage_MB"] = double(storage) / (1024.0 * 1024.0);
    state.counters["rss_grown_MB"] = opened - before;
}
BENCHMARK(BM_OpenGrid)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_ScrollToEndAndBack(benchmark::State &state)
{
    Setup s(true);
    s.data.table.Open();
    QScrollBar *bar = s.grid.View()->verticalScrollBar();
    for (auto _ : state) {
        bar->setValue(bar->maximum());
        s.Frame();
        bar->setValue(0);
        s.Frame();
    }
    // Seconds per frame (two frames an iteration).
    state.counters["s_per_frame"] =
        benchmark::Counter(double(state.iterations()) * 2, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_ScrollToEndAndBack)->Unit(benchmark::kMillisecond);

void BM_ScrollPageByPage(benchmark::State &state)
{
    Setup s(true);
    s.data.table.Open();
    QScrollBar *bar = s.grid.View()->verticalScrollBar();
    int value = 0;
    for (auto _ : state) {
        value = value + bar->pageStep() > bar->maximum() ? 0 : value + bar->pageStep();
        bar->setValue(value);
        s.Frame();
    }
}
BENCHMARK(BM_ScrollPageByPage)->Unit(benchmark::kMicrosecond);

void BM_SortByColumn(benchmark::State &state)
{
    Setup s(state.range(0) != 0);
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
    Setup s(true, 8);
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
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
