#include "BenchGoals.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <vector>

namespace bench {

namespace {

struct Goal
{
    std::string what;
    double ratio;
    double limit;
    bool atMost;
};

std::vector<Goal> &Goals()
{
    static std::vector<Goal> goals;
    return goals;
}

} // namespace

void RecordGoal(const std::string &what, double ratio, double limit, bool atMost)
{
    // A benchmark function runs more than once while the library sizes its runs: the last run counts.
    for (Goal &goal : Goals()) {
        if (goal.what == what) {
            goal = {what, ratio, limit, atMost};
            return;
        }
    }
    Goals().push_back({what, ratio, limit, atMost});
}

bool ReportGoals()
{
    bool allMet = true;
    std::printf("\n");
    for (const Goal &goal : Goals()) {
        const bool met = goal.atMost ? goal.ratio <= goal.limit : goal.ratio >= goal.limit;
        allMet = allMet && met;
        std::printf("%-52s %.2fx (limit %s %.2fx) %s\n", goal.what.c_str(), goal.ratio,
                    goal.atMost ? "<=" : ">=", goal.limit, met ? "ok" : "MISSED");
    }
    return allMet;
}

} // namespace bench

int main(int argc, char **argv)
{
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 2;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return bench::ReportGoals() ? 0 : 1;
}
