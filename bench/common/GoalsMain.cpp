// The main of a benchmark program without widgets: runs the benchmarks, then prints every goal; the exit
// code says whether all were met.
#include "BenchGoals.h"

#include <benchmark/benchmark.h>

int main(int argc, char **argv)
{
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 2;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return bench::ReportGoals() ? 0 : 1;
}
