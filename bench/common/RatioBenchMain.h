// The main of a widget benchmark that holds our code to a limit against a bare loop: the offscreen
// application, the shared data built once and destroyed before the application (nothing of it outlives
// main), the run, the goals.
#pragma once

#include "BenchGoals.h"
#include "QtBench.h"

#include <QApplication>
#include <benchmark/benchmark.h>

namespace bench {

// The data the benchmarks share while RunRatioBenchmarks runs them; null before and after.
template <class Fixture>
Fixture *&SharedFixture()
{
    static Fixture *fixture = nullptr;
    return fixture;
}

// Builds the Fixture, runs `prepared` and the benchmarks, then `finish`, all inside the application; the
// exit code is 1 when a recorded goal is missed.
template <class Fixture, class Prepared, class Finish>
int RunRatioBenchmarks(int argc, char **argv, Prepared prepared, Finish finish)
{
    UseOffscreenPlatform();
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 2;
    Fixture fixture;
    SharedFixture<Fixture>() = &fixture;
    prepared();
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    finish();
    SharedFixture<Fixture>() = nullptr;
    return ReportGoals() ? 0 : 1;
}

} // namespace bench
