#pragma once
// What the benchmarks share: a console reporter that keeps each benchmark's median time per
// iteration for the ratio against its baseline, and the run with the project's defaults.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <map>
#include <string>
#include <vector>

namespace vardel::bench {

// Prints the console report and keeps each benchmark's time per iteration for the ratio: the
// median of its repetitions (reported, or taken from the repetitions themselves).
class RatioReporter : public benchmark::ConsoleReporter
{
public:
    RatioReporter() : benchmark::ConsoleReporter(OO_Tabular) {}

    void ReportRuns(const std::vector<Run> &runs) override
    {
        ConsoleReporter::ReportRuns(runs);
        for (const Run &run : runs) {
            if (run.error_occurred)
                continue;
            Times &t = m_times[run.run_name.function_name];
            if (run.run_type == Run::RT_Iteration) {
                t.cpu.push_back(run.GetAdjustedCPUTime());
                t.real.push_back(run.GetAdjustedRealTime());
            } else if (run.aggregate_name == "median") {
                t.medianCpu = run.GetAdjustedCPUTime();
                t.medianReal = run.GetAdjustedRealTime();
            }
        }
    }

    // Median time per iteration {cpu, real} of a benchmark; false when it did not run.
    bool times(const std::string &name, double &cpu, double &real) const
    {
        const auto it = m_times.find(name);
        if (it == m_times.end())
            return false;
        const Times &t = it->second;
        if (t.medianCpu > 0) {
            cpu = t.medianCpu;
            real = t.medianReal;
            return true;
        }
        if (t.cpu.empty())
            return false;
        cpu = median(t.cpu);
        real = median(t.real);
        return true;
    }

private:
    struct Times
    {
        std::vector<double> cpu, real;
        double medianCpu = 0, medianReal = 0;
    };

    static double median(std::vector<double> values)
    {
        std::sort(values.begin(), values.end());
        const size_t n = values.size();
        return n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
    }

    std::map<std::string, Times> m_times;
};

// Runs the registered benchmarks with `defaults` first: repetitions interleaved in random order,
// so a load that comes and goes on the machine falls on all cases alike, and only the
// aggregates (the median of each) reported. Flags given on the command line come later and win.
// False when the command line holds an unknown flag.
inline bool runBenchmarks(int argc, char **argv, std::vector<std::string> defaults,
                          RatioReporter &reporter)
{
    defaults.push_back("--benchmark_enable_random_interleaving=true");
    defaults.push_back("--benchmark_report_aggregates_only=true");
    std::vector<char *> args = {argv[0]};
    for (std::string &flag : defaults)
        args.push_back(flag.data());
    args.insert(args.end(), argv + 1, argv + argc);
    int count = int(args.size());
    args.push_back(nullptr);
    benchmark::Initialize(&count, args.data());
    if (benchmark::ReportUnrecognizedArguments(count, args.data()))
        return false;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    return true;
}

} // namespace vardel::bench
