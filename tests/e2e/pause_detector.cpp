/*
 * Detects pauses of the whole machine with one watcher thread per processor, each pinned to its
 * processor at top SCHED_FIFO priority. Each watcher sleeps 1 ms in a loop and notes an interval
 * whenever it wakes more than min_ns after its last wake. The intervals are kept in the file-level
 * per_processor slots, so one detector runs at a time, and start must precede stop. stop joins the
 * threads and merges the slots sorted by start, and paused_within reports the longest overlap of
 * any stall with an interval.
 */
#include "tests/e2e/pause_detector.h"

#include <pthread.h>
#include <sched.h>
#include <time.h>

#include <algorithm>

#include "tests/e2e/intro_run.h"

namespace {

// Each processor's stalls, merged into the detector's list at the stop.
std::vector<std::vector<Stall>> per_processor;

}  // namespace

void start_pause_detector(PauseDetector* d, uint64_t min_ns) {
    // hardware_concurrency may return 0, so there is always at least one watcher.
    const unsigned processors = std::max(1u, std::thread::hardware_concurrency());
    per_processor.assign(processors, {});
    std::atomic<unsigned> ready{0};
    std::atomic<bool> all_real_time{true};
    for (unsigned cpu = 0; cpu < processors; ++cpu) {
        d->threads.emplace_back([d, min_ns, cpu, &ready, &all_real_time] {
            cpu_set_t one;
            CPU_ZERO(&one);
            CPU_SET(cpu, &one);
            sched_param p{};
            p.sched_priority = sched_get_priority_max(SCHED_FIFO);
            if (pthread_setaffinity_np(pthread_self(), sizeof one, &one) != 0 ||
                pthread_setschedparam(pthread_self(), SCHED_FIFO, &p) != 0) {
                all_real_time.store(false);
            }
            // The flag is set before the count goes up. start then reads a final value, and it
            // does not return while a thread still uses its stack variables.
            ready.fetch_add(1);
            std::vector<Stall>& stalls = per_processor[cpu];
            uint64_t last = monotonic_ns();
            // Relaxed order suffices because stop only ends the loop, and the join makes the
            // stalls visible.
            while (!d->stop.load(std::memory_order_relaxed)) {
                const timespec one_ms{0, 1000000};
                nanosleep(&one_ms, nullptr);
                const uint64_t now = monotonic_ns();
                // The stall spans the whole interval, the 1 ms sleep included. With min_ns at 20
                // ms, a wake 35 ms after the last is noted.
                if (now - last > min_ns) stalls.push_back({last, now});
                last = now;
            }
        });
    }
    while (ready.load() < processors) std::this_thread::yield();
    d->real_time = all_real_time.load();
}

void stop_pause_detector(PauseDetector* d) {
    d->stop.store(true);
    for (std::thread& t : d->threads) {
        if (t.joinable()) t.join();
    }
    d->threads.clear();
    // Stalls of an earlier run are discarded before the merge.
    d->stalls.clear();
    for (const std::vector<Stall>& stalls : per_processor) {
        d->stalls.insert(d->stalls.end(), stalls.begin(), stalls.end());
    }
    std::sort(d->stalls.begin(), d->stalls.end(),
              [](const Stall& a, const Stall& b) { return a.from_ns < b.from_ns; });
}

uint64_t paused_within(const PauseDetector& d, uint64_t from_ns, uint64_t to_ns) {
    uint64_t longest = 0;
    for (const Stall& s : d.stalls) {
        const uint64_t a = std::max(s.from_ns, from_ns), b = std::min(s.to_ns, to_ns);
        // A stall over [10, 50) and a query over [30, 100) overlap by 20.
        if (b > a) longest = std::max(longest, b - a);
    }
    return longest;
}
