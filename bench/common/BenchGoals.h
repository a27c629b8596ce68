// The goals of a benchmark program: each benchmark that has one records its ratio, and the program
// prints every recorded goal with its limit at the end and exits with 1 when one is missed.
#pragma once

#include <string>

namespace bench {

// ratio: the measured ratio; limit: the goal; atMost: true when the ratio must not exceed the limit, false
// when it must reach it; low and high: the spread of the iterations' ratios, printed when given.
void RecordGoal(const std::string &what, double ratio, double limit, bool atMost, double low = 0, double high = 0);

// Prints the recorded goals; true when all are met.
bool ReportGoals();

} // namespace bench
