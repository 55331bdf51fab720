#include "tests/e2e/pause_detector.h"

#include <pthread.h>
#include <sched.h>
#include <time.h>

#include <algorithm>

#include "tests/e2e/intro_run.h"

void start_pause_detector(PauseDetector* d, uint64_t min_ns) {
    std::atomic<bool> ready{false};
    d->thread = std::thread([d, min_ns, &ready] {
        sched_param p{};
        p.sched_priority = sched_get_priority_max(SCHED_FIFO);
        d->real_time = pthread_setschedparam(pthread_self(), SCHED_FIFO, &p) == 0;
        ready.store(true);
        uint64_t last = monotonic_ns();
        while (!d->stop.load(std::memory_order_relaxed)) {
            const timespec one_ms{0, 1000000};
            nanosleep(&one_ms, nullptr);
            const uint64_t now = monotonic_ns();
            if (now - last > min_ns) d->stalls.push_back({last, now});
            last = now;
        }
    });
    while (!ready.load()) std::this_thread::yield();
}

void stop_pause_detector(PauseDetector* d) {
    d->stop.store(true);
    if (d->thread.joinable()) d->thread.join();
}

uint64_t paused_within(const PauseDetector& d, uint64_t from_ns, uint64_t to_ns) {
    uint64_t longest = 0;
    for (const Stall& s : d.stalls) {
        const uint64_t a = std::max(s.from_ns, from_ns), b = std::min(s.to_ns, to_ns);
        if (b > a) longest = std::max(longest, b - a);
    }
    return longest;
}
