// The main of a widget benchmark that holds our code to a limit against a bare loop: the
// offscreen application, the shared data built once, the run, the verdict.
#pragma once

#include "QtBench.h"
#include "RecordingReporter.h"

#include <QApplication>

#include <string>

namespace bench {

// `prepare` runs before the benchmarks and `finish` after them, both inside the application;
// the exit code fails when `measured` takes more than `limit` times `reference`.
template <class Prepare, class Finish>
int RunRatioBenchmarks(int argc, char **argv, Prepare prepare, Finish finish, const std::string &measured,
                       const std::string &reference, double limit, const char *what)
{
    UseOffscreenPlatform();
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    prepare();
    RecordingReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    finish();
    return reporter.CheckRatio(measured, reference, limit, what);
}

} // namespace bench
