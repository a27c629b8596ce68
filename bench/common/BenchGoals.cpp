/*
 * Collects benchmark goals in one function-local static list and prints them after the runs.
 * RecordGoal replaces an entry with the same text or appends a new one, so each text appears once,
 * in the order it was first recorded. ReportGoals prints every entry and returns whether each one
 * was met.
 */
#include "BenchGoals.h"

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
    double low;
    double high;
};

std::vector<Goal> &Goals()
{
    static std::vector<Goal> goals;
    return goals;
}

} // namespace

void RecordGoal(const std::string &what, double ratio, double limit, bool atMost, double low, double high)
{
    // A benchmark function runs more than once while the library sizes its runs: the last run counts.
    for (Goal &goal : Goals()) {
        if (goal.what == what) {
            goal = {what, ratio, limit, atMost, low, high};
            return;
        }
    }
    Goals().push_back({what, ratio, limit, atMost, low, high});
}

bool ReportGoals()
{
    bool allMet = true;
    std::printf("\n");
    for (const Goal &goal : Goals()) {
        // A ratio equal to the limit meets either kind of goal.
        const bool met = goal.atMost ? goal.ratio <= goal.limit : goal.ratio >= goal.limit;
        allMet = allMet && met;
        char spread[64] = "";
        // A high of 0, the default, means no spread was given, so the bracket is left out.
        if (goal.high > 0)
            std::snprintf(spread, sizeof spread, " [%.2f-%.2f]", goal.low, goal.high);
        std::printf("%-60s %.3fx%s (limit %s %.2fx) %s\n", goal.what.c_str(), goal.ratio, spread,
                    goal.atMost ? "<=" : ">=", goal.limit, met ? "ok" : "MISSED");
    }
    std::fflush(stdout);
    return allMet;
}

} // namespace bench
