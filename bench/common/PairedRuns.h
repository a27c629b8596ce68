// Two sides of one comparison timed back to back in every iteration, the side going first changing
// from one iteration to the next, so that what one run leaves behind (a warmer cache, pages the
// system still writes back) weighs on both alike. The ratio is the median of the iterations' own
// ratios, so an iteration the machine slowed down does not move it; the lowest and highest show the
// spread.
#pragma once

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstddef>
#include <string>
#include <vector>

namespace bench {

template <class F>
double Seconds(F &&work)
{
    const auto start = std::chrono::steady_clock::now();
    work();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

inline double Median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    const std::size_t n = values.size();
    return n == 0 ? 0 : n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

class PairedRuns
{
public:
    // One iteration of both sides; returns the measured side's time.
    template <class Measured, class Reference>
    double Run(Measured &&measured, Reference &&reference)
    {
        double m = 0, r = 0;
        if (measured_.size() % 2 == 0) {
            r = Seconds(reference);
            m = Seconds(measured);
        } else {
            m = Seconds(measured);
            r = Seconds(reference);
        }
        Add(m, r);
        return m;
    }

    // An iteration timed by the caller.
    void Add(double measured, double reference)
    {
        measured_.push_back(measured);
        reference_.push_back(reference);
    }

    std::size_t Count() const { return measured_.size(); }
    const std::vector<double> &Measured() const { return measured_; }
    const std::vector<double> &Reference() const { return reference_; }

    // The iterations' own ratios, measured : reference.
    std::vector<double> Ratios() const
    {
        std::vector<double> ratios;
        for (std::size_t i = 0; i < measured_.size(); ++i)
            ratios.push_back(measured_[i] / reference_[i]);
        return ratios;
    }
    double Ratio() const { return Median(Ratios()); }
    double Low() const { return Extreme(false); }
    double High() const { return Extreme(true); }

    // The medians of both times in milliseconds and the ratio with its spread, as the benchmark's
    // counters: "<measured>_ms", "<reference>_ms", "ratio", "ratio_low", "ratio_high".
    void Report(benchmark::State &state, const char *measuredName, const char *referenceName) const
    {
        state.counters[std::string(measuredName) + "_ms"] = Median(measured_) * 1e3;
        state.counters[std::string(referenceName) + "_ms"] = Median(reference_) * 1e3;
        state.counters["ratio"] = Ratio();
        state.counters["ratio_low"] = Low();
        state.counters["ratio_high"] = High();
    }

private:
    double Extreme(bool highest) const
    {
        const std::vector<double> ratios = Ratios();
        if (ratios.empty())
            return 0;
        return highest ? *std::max_element(ratios.begin(), ratios.end())
                       : *std::min_element(ratios.begin(), ratios.end());
    }

    std::vector<double> measured_;
    std::vector<double> reference_;
};

} // namespace bench
