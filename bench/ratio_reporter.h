#pragma once
// Console output plus a closing table: every benchmark's time per frame as a
// ratio to the "memcpy_frame" benchmark of the same run, in processor time
// (the machines are shared; wall time counts other jobs). With repetitions the
// medians are compared, since these machines stall now and then.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <map>
#include <string>
#include <vector>

// Google Benchmark extends its output only through a reporter subclass.
class RatioReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override {
        ConsoleReporter::ReportRuns(runs);
        for (const Run& run : runs) {
            const std::string name = run.run_name.str();
            if (run.run_type == Run::RT_Aggregate) {
                if (run.aggregate_name == "median") medians_[name] = run.GetAdjustedCPUTime();
            } else if (!run.error_occurred) {
                samples_[name].push_back(run.GetAdjustedCPUTime());
                if (std::find(order_.begin(), order_.end(), name) == order_.end())
                    order_.push_back(name);
            }
        }
        for (const auto& [name, time] : medians_) {
            if (std::find(order_.begin(), order_.end(), name) == order_.end())
                order_.push_back(name);
        }
    }

    void Finalize() override {
        ConsoleReporter::Finalize();
        const double reference = time_of("memcpy_frame");
        if (reference <= 0) return;
        std::printf("\n%-40s %12s %10s\n", "benchmark (one frame)", "time", "x memcpy");
        for (const std::string& name : order_) {
            std::printf("%-40s %12.1f %10.2f\n", name.c_str(), time_of(name),
                        time_of(name) / reference);
        }
    }

private:
    double time_of(const std::string& name) {
        if (medians_.count(name)) return medians_[name];
        std::vector<double>& s = samples_[name];
        if (s.empty()) return 0;
        std::sort(s.begin(), s.end());
        return s[s.size() / 2];
    }

    std::map<std::string, double> medians_;
    std::map<std::string, std::vector<double>> samples_;
    std::vector<std::string> order_;
};

// The reference every ratio divides by: one frame's bytes copied.
inline void register_memcpy_frame(void* destination, const void* source, size_t bytes) {
    benchmark::RegisterBenchmark("memcpy_frame", [=](benchmark::State& state) {
        for (auto _ : state) {
            std::memcpy(destination, source, bytes);
            benchmark::DoNotOptimize(destination);
            benchmark::ClobberMemory();
        }
        state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) *
                                static_cast<int64_t>(bytes));
    });
}

inline int run_with_ratios(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    return 0;
}
