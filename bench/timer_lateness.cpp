// Lateness of the real timer service's ticks: the 50 ms and the 14 ms timers
// together, as the show runs them, for 10 s. Lateness is each tick's time
// minus its grid deadline (creation + n * period), in milliseconds; reported
// as counters (mean, p99, max) of one long iteration.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <mutex>
#include <thread>
#include <vector>

#include "platform/timer_service.h"

namespace {

using Clock = std::chrono::steady_clock;

struct Series {
    Clock::time_point start;
    uint32_t period_ms;
    std::vector<double> lateness_ms;
};

std::mutex series_mutex;

void record_tick(uint32_t, uint32_t, uintptr_t user, uintptr_t, uintptr_t) {
    const Clock::time_point now = Clock::now();
    Series* s = reinterpret_cast<Series*>(user);
    std::lock_guard lock(series_mutex);
    const double since = std::chrono::duration<double, std::milli>(now - s->start).count();
    // The grid slot this tick belongs to (ticks missed in a stall are dropped).
    const double slot = std::floor(since / s->period_ms) * s->period_ms;
    s->lateness_ms.push_back(since - slot);
}

void BM_TimerLateness(benchmark::State& state) {
    const int seconds = static_cast<int>(state.range(0));
    std::vector<double> all;
    for (auto _ : state) {
        Series present{Clock::now(), 50, {}};
        Series catch_up{Clock::now(), 14, {}};
        present.start = Clock::now();
        const uint32_t a = real_timer_service.set_event(
            50, 1, record_tick, reinterpret_cast<uintptr_t>(&present), TIME_PERIODIC);
        catch_up.start = Clock::now();
        const uint32_t b = real_timer_service.set_event(
            14, 1, record_tick, reinterpret_cast<uintptr_t>(&catch_up), TIME_PERIODIC);
        std::this_thread::sleep_for(std::chrono::seconds(seconds));
        real_timer_service.kill_event(a);
        real_timer_service.kill_event(b);
        std::lock_guard lock(series_mutex);
        all = present.lateness_ms;
        all.insert(all.end(), catch_up.lateness_ms.begin(), catch_up.lateness_ms.end());
        state.counters["ticks"] = static_cast<double>(all.size());
        state.counters["ticks_50ms"] = static_cast<double>(present.lateness_ms.size());
        state.counters["ticks_14ms"] = static_cast<double>(catch_up.lateness_ms.size());
    }
    std::sort(all.begin(), all.end());
    double sum = 0;
    for (const double v : all) sum += v;
    state.counters["mean_ms"] = all.empty() ? 0 : sum / static_cast<double>(all.size());
    state.counters["p99_ms"] = all.empty() ? 0 : all[all.size() * 99 / 100];
    state.counters["max_ms"] = all.empty() ? 0 : all.back();
}

BENCHMARK(BM_TimerLateness)->Arg(10)->Iterations(1)->Unit(benchmark::kSecond)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
