// Opening a 100,000-row query into a memory table, against a bare sqlite3_step loop over the same rows
// that reads every cell. The memory table must cost at most three times the bare loop; the run prints
// the ratio and the row storage per record, and exits with 1 when the ratio is above 3.

#include "../common/RecordingReporter.h"

#include "platform/data/TDataSetDriverEh.h"
#include "platform/data/TMemTableEh.h"
#include "platform/db/TADConnection.h"
#include "platform/db/TADQuery.h"

#include <QTemporaryDir>

#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <cstdio>
#include <map>
#include <memory>
#include <string>

namespace {

// Rows both sizes the generated table and bounds GridCellAccess's row walk, so the two agree only
// while the table holds exactly this many rows.
constexpr int Rows = 100'000;
// BareStep and the Chain's query run this same statement, so both sides read the same rows and
// columns.
const char *const Select = "SELECT Code, Root, Name, Spec, V1, V2, V3, V4, V5, V6, Flag FROM Product";

// Builds the database once in a temporary directory that lives as long as the Package. The
// recursive CTE generates rows 1 to Rows, and Root = i/10 groups rows into parents for the tree
// run, e.g. rows 10 to 19 all get Root 1.
struct Package
{
    QTemporaryDir dir;
    QString path;
    Package()
    {
        path = dir.filePath(QStringLiteral("bench.db3"));
        TADConnection c;
        c.Params().SetValue(QStringLiteral("Database"), path);
        c.Open();
        c.ExecSQL(
            QStringLiteral("CREATE TABLE Product (Code INTEGER, Root INTEGER, Name NVARCHAR(64), Spec NVARCHAR(256), "
                           "V1 DECIMAL(18,3), V2 DECIMAL(18,3), V3 DECIMAL(18,3), V4 DECIMAL(18,3), V5 DECIMAL(18,3), "
                           "V6 DECIMAL(18,3), Flag BIT);"
                           "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i+1 FROM n WHERE i<%1) "
                           "INSERT INTO Product SELECT i, i/10, '产品' || i, 'description of product ' || i, "
                           "i*1.5, i*0.001, i%7, NULL, i*100.125, -i*0.5, i%2 FROM n;")
                .arg(Rows));
    }
};

// Built on first call; main calls it before the runs, so creating the table falls outside every
// timed loop.
Package &Shared()
{
    static Package package;
    return package;
}

void BareStep(benchmark::State &state)
{
    sqlite3 *db = nullptr;
    sqlite3_open_v2(Shared().path.toUtf8().constData(), &db, SQLITE_OPEN_READONLY, nullptr);
    for (auto _ : state) {
        sqlite3_stmt *stmt = nullptr;
        sqlite3_prepare_v2(db, Select, -1, &stmt, nullptr);
        std::int64_t sink = 0;
        int rows = 0;
        // Every cell is read by its stored type, so no column goes unread; NULLs such as V4 fall
        // to default and add nothing.
        while (sqlite3_step(stmt) == SQLITE_ROW) {
            for (int c = 0, n = sqlite3_column_count(stmt); c < n; ++c) {
                switch (sqlite3_column_type(stmt, c)) {
                case SQLITE_INTEGER: sink += sqlite3_column_int64(stmt, c); break;
                case SQLITE_FLOAT: sink += std::int64_t(sqlite3_column_double(stmt, c)); break;
                case SQLITE_TEXT: sink += sqlite3_column_bytes(stmt, c) + *sqlite3_column_text(stmt, c); break;
                default: break;
                }
            }
            ++rows;
        }
        sqlite3_finalize(stmt);
        // Without DoNotOptimize the sum would be unused, and the reads could be dropped.
        benchmark::DoNotOptimize(sink);
        state.counters["rows"] = rows;
    }
    sqlite3_close(db);
}

// The chain a grid shows: connection, query, data driver, memory table.
struct Chain
{
    TADConnection conn;
    TADQuery query;
    TDataSetDriverEh driver;
    TMemTableEh table;
    Chain()
    {
        conn.Params().SetValue(QStringLiteral("Database"), Shared().path);
        conn.Open();
        query.SetConnection(&conn);
        query.SQL().Add(QString::fromLatin1(Select));
        driver.SetProviderDataSet(&query);
        driver.SetKeyFields(QStringLiteral("Code"));
        table.SetDataDriver(&driver);
    }
};

// With tree set, the memory table's tree list over Code and Root is switched on before the loop;
// only Open is timed.
void OpenMemTable(benchmark::State &state, bool tree)
{
    Chain chain;
    TMemTableEh &table = chain.table;
    if (tree) {
        table.TreeList().Active = true;
        table.TreeList().KeyFieldName = QStringLiteral("Code");
        table.TreeList().RefParentFieldName = QStringLiteral("Root");
        table.TreeList().DefaultNodeExpanded = true;
    }
    for (auto _ : state) {
        table.Open();
        // Counting, measuring storage and closing are paused out of the timing. The Close lets the
        // next iteration open the table again.
        state.PauseTiming();
        state.counters["rows"] = table.RecordCount();
        // Storage divided by records gives bytes_per_row, e.g. 12,000,000 bytes over 100,000 rows
        // reports 120.
        state.counters["bytes_per_row"] = double(table.StorageBytes()) / table.RecordCount();
        table.Close();
        state.ResumeTiming();
    }
}

void OpenMemTablePlain(benchmark::State &state)
{
    OpenMemTable(state, false);
}

void OpenMemTableTree(benchmark::State &state)
{
    OpenMemTable(state, true);
}

// A grid asking for cells of arbitrary rows of the visible view.
void GridCellAccess(benchmark::State &state)
{
    Chain chain;
    TMemTableEh &table = chain.table;
    table.Open();
    int row = 0;
    for (auto _ : state) {
        // Steps by 7919 modulo Rows, so rows are visited in a scattered order: 7919, 15838, and so
        // on, wrapping past 100,000.
        row = (row + 7919) % Rows;
        benchmark::DoNotOptimize(table.ViewValue(row, 2));
        benchmark::DoNotOptimize(table.ViewValue(row, 4));
    }
}

// The fixed counts produce the names "BareStep/iterations:10" and
// "OpenMemTablePlain/iterations:10" that main looks up. Changing a count here alone breaks that
// match, and CheckRatio then returns 0.
BENCHMARK(BareStep)->Unit(benchmark::kMillisecond)->Iterations(10);
BENCHMARK(OpenMemTablePlain)->Unit(benchmark::kMillisecond)->Iterations(10);
BENCHMARK(OpenMemTableTree)->Unit(benchmark::kMillisecond)->Iterations(10);
BENCHMARK(GridCellAccess);

} // namespace

int main(int argc, char **argv)
{
    benchmark::Initialize(&argc, argv);
    Shared();
    // The reporter keeps each run's adjusted real time under its name; CheckRatio divides the two
    // times and compares the result against 3.0.
    RecordingReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    return reporter.CheckRatio("OpenMemTablePlain/iterations:10", "BareStep/iterations:10", 3.0,
                               "memory table open / bare step loop");
}
