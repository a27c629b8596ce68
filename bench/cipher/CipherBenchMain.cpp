// Runs the cipher benchmarks, then prints every goal; the exit code says whether all were met.
#include "../common/BenchGoals.h"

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
