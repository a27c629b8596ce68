// A console reporter that keeps each benchmark's time per iteration, so that a benchmark program
// can compare two runs of the same process (our code against a bare loop) and fail above a limit.
#pragma once

#include <benchmark/benchmark.h>

#include <cstdio>
#include <map>
#include <string>
#include <vector>

class RecordingReporter : public benchmark::ConsoleReporter
{
public:
    void ReportRuns(const std::vector<Run> &runs) override
    {
        for (const Run &r : runs)
            times[r.benchmark_name()] = r.GetAdjustedRealTime();
        ConsoleReporter::ReportRuns(runs);
    }

    // Prints "<what>: <ratio> (limit <limit>)" for measured / reference and returns the program's
    // exit code: 1 above the limit, 0 otherwise and when a filter left either benchmark out.
    int CheckRatio(const std::string &measured, const std::string &reference, double limit, const char *what) const
    {
        const auto m = times.find(measured);
        const auto r = times.find(reference);
        if (m == times.end() || r == times.end())
            return 0;
        const double ratio = m->second / r->second;
        std::printf("%s: %.2f (limit %.2f)\n", what, ratio, limit);
        return ratio <= limit ? 0 : 1;
    }

    std::map<std::string, double> times;
};
