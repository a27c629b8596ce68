// A grid's key colours: one GRIDCOLOR file of 16,000 keys (every key its own colour) read at window creation and
// written back when the grid goes, against ten files of 1,600 keys each, read and written the same way,
// both in every iteration. Work that grows with the file, not with its square, keeps the ratio near 1;
// prints the median of the iterations' ratios and exits with 1 above 2.
#include "../common/PairedRuns.h"
#include "../common/RatioBenchMain.h"

#include "grid/DBGridEh.h"
#include "grid/GridFUN.h"
#include "platform/shell/ProgramLocation.h"
#include "platform/text/AnsiCodePage.h"

#include <QFile>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

namespace {

constexpr int kBigKeys = 16000;
constexpr int kSmallFiles = 10;

QString ColourFile(const QString &gridName)
{
    TDBGridEh grid;
    grid.SetName(gridName);
    return grid.GetCnfgFileName(QStringLiteral("GRIDCOLOR"), true);
}

void WriteColours(const QString &gridName, int keys)
{
    QStringList sections;
    QString body;
    for (int i = 0; i < keys; ++i) {
        sections << EhStrToHex(QStringLiteral("%1-%2").arg(gridName).arg(i));
        body += QStringLiteral("[%1]\r\nBACK_COLOR=%2\r\n").arg(sections.last()).arg(i);
    }
    QFile f(ColourFile(gridName));
    if (f.open(QIODevice::WriteOnly))
        f.write(text::ToAnsi(QStringLiteral("[KeyColor]\r\nkeylists=%1\r\n").arg(sections.join(u',')) + body));
}

// One grid's life as far as its colours go: read at window creation, written at destruction.
bool LoadAndSave(const QString &gridName, int keys)
{
    TDBGridEh grid;
    grid.SetName(gridName);
    grid.OptionsEhColor().LoadKeyColorCnfg();
    return grid.OptionsEhColor().KeyColorStyles().size() == keys;
}

struct Fixture
{
    QTemporaryDir dir;
    Fixture()
    {
        shell::SetExecutablePath(dir.filePath(QStringLiteral("MIRDANE")));
        WriteColours(QStringLiteral("Big"), kBigKeys);
        for (int i = 0; i < kSmallFiles; ++i)
            WriteColours(QStringLiteral("Small%1").arg(i), kBigKeys / kSmallFiles);
    }
    ~Fixture() { shell::SetExecutablePath({}); }
};

void BM_OneBigColourFileVsTenSmall(benchmark::State &state)
{
    bench::PairedRuns runs;
    bool ok = true;
    for (auto _ : state) {
        state.SetIterationTime(
            runs.Run([&] { ok = LoadAndSave(QStringLiteral("Big"), kBigKeys) && ok; },
                     [&] {
                         for (int i = 0; i < kSmallFiles; ++i)
                             ok = LoadAndSave(QStringLiteral("Small%1").arg(i), kBigKeys / kSmallFiles) && ok;
                     }));
    }
    if (!ok)
        state.SkipWithError("a colour file did not read back whole");
    runs.Report(state, "big", "ten_small");
    bench::RecordGoal("one GRIDCOLOR file of 16,000 keys / ten of 1,600", runs.Ratio(), 2.0, true, runs.Low(),
                      runs.High());
}

BENCHMARK(BM_OneBigColourFileVsTenSmall)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(9);

} // namespace

int main(int argc, char **argv)
{
    return bench::RunRatioBenchmarks<Fixture>(
        argc, argv, [] {}, [] {});
}
