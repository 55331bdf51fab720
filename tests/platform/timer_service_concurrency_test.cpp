// The real timer service, on real threads and the real clock. Timing checks
// use medians and generous bounds: these machines stall for up to ~200 ms now
// and then.
#include "platform/timer_service.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <mutex>
#include <thread>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

void spin_for(std::chrono::microseconds duration) {
    const auto end = Clock::now() + duration;
    while (Clock::now() < end) {
    }
}

double median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

struct TickLog {
    std::mutex mutex;
    std::vector<Clock::time_point> ticks;
    std::vector<uintptr_t> users;
};

void log_tick(uint32_t, uint32_t, uintptr_t user, uintptr_t, uintptr_t) {
    // The user value carries the log.
    TickLog* log = reinterpret_cast<TickLog*>(user);
    {
        std::lock_guard lock(log->mutex);
        log->ticks.push_back(Clock::now());
        log->users.push_back(user);
    }
    spin_for(std::chrono::microseconds(3000));  // a callback that takes real time
}

TEST(TimerService, PeriodicTicksStayOnTheirGridWithoutDrift) {
    // 20 ms ticks whose callback takes 3 ms. On the grid, each tick lands just
    // after a multiple of 20 ms from creation, late only by its own wake-up; a
    // service that waited a period after each callback would slide at least
    // 3 ms further every tick. The step from one tick's phase to the next
    // shows which: centred on 0 on the grid, 3 ms or more when drifting, and
    // unlike the phase itself it does not grow with the machine's load.
    TickLog log;
    const auto start = Clock::now();
    const uint32_t id = real_timer_service.set_event(
        20, 1, log_tick, reinterpret_cast<uintptr_t>(&log), TIME_PERIODIC);
    ASSERT_NE(id, 0u);
    std::this_thread::sleep_for(std::chrono::milliseconds(1010));
    EXPECT_EQ(real_timer_service.kill_event(id), TIMERR_NOERROR);

    std::lock_guard lock(log.mutex);
    ASSERT_GE(log.ticks.size(), 25u);
    EXPECT_LE(log.ticks.size(), 50u);  // never more ticks than the grid has slots
    for (const uintptr_t user : log.users) EXPECT_EQ(user, reinterpret_cast<uintptr_t>(&log));
    std::vector<double> phase;
    for (const auto& tick : log.ticks) {
        const double since = std::chrono::duration<double, std::milli>(tick - start).count();
        phase.push_back(since - std::floor(since / 20.0) * 20.0);
    }
    const double first = std::chrono::duration<double, std::milli>(log.ticks[0] - start).count();
    EXPECT_GE(first, 20.0);  // never early
    std::vector<double> step;
    for (size_t n = 1; n < phase.size(); ++n) {
        double d = phase[n] - phase[n - 1];
        if (d >= 10.0) d -= 20.0;
        if (d < -10.0) d += 20.0;
        step.push_back(d);
    }
    EXPECT_LT(std::fabs(median(step)), 1.5);
}

std::atomic<int> inside{0};
std::atomic<int> overlaps{0};
std::atomic<int> calls{0};

void exclusive_tick(uint32_t, uint32_t, uintptr_t, uintptr_t, uintptr_t) {
    if (inside.fetch_add(1) != 0) overlaps.fetch_add(1);
    spin_for(std::chrono::microseconds(700));
    inside.fetch_sub(1);
    calls.fetch_add(1);
}

TEST(TimerService, CallbacksNeverOverlap) {
    overlaps = 0;
    calls = 0;
    const uint32_t a = real_timer_service.set_event(1, 1, exclusive_tick, 0, TIME_PERIODIC);
    const uint32_t b = real_timer_service.set_event(2, 1, exclusive_tick, 0, TIME_PERIODIC);
    const uint32_t c = real_timer_service.set_event(3, 1, exclusive_tick, 0, TIME_PERIODIC);
    ASSERT_TRUE(a && b && c);
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    real_timer_service.kill_event(a);
    real_timer_service.kill_event(b);
    real_timer_service.kill_event(c);
    EXPECT_GT(calls.load(), 50);
    EXPECT_EQ(overlaps.load(), 0);
}

std::atomic<bool> slow_running{false};
std::atomic<int> slow_calls{0};

void slow_tick(uint32_t, uint32_t, uintptr_t, uintptr_t, uintptr_t) {
    slow_running = true;
    std::this_thread::sleep_for(std::chrono::milliseconds(30));
    slow_calls.fetch_add(1);
    slow_running = false;
}

TEST(TimerService, KillReturnsOnlyWhenTheCallbackIsNotRunning) {
    slow_calls = 0;
    const uint32_t id = real_timer_service.set_event(2, 1, slow_tick, 0, TIME_PERIODIC);
    ASSERT_NE(id, 0u);
    while (!slow_running) std::this_thread::yield();
    real_timer_service.kill_event(id);
    EXPECT_FALSE(slow_running.load());
    const int after_kill = slow_calls.load();
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    EXPECT_EQ(slow_calls.load(), after_kill);  // nothing fires after the kill
}

std::atomic<int> self_calls{0};

void self_killing_tick(uint32_t id, uint32_t, uintptr_t, uintptr_t, uintptr_t) {
    self_calls.fetch_add(1);
    real_timer_service.kill_event(id);
}

TEST(TimerService, CallbackMayKillItsOwnTimer) {
    self_calls = 0;
    const uint32_t id = real_timer_service.set_event(1, 1, self_killing_tick, 0, TIME_PERIODIC);
    ASSERT_NE(id, 0u);
    std::this_thread::sleep_for(std::chrono::milliseconds(40));
    EXPECT_EQ(self_calls.load(), 1);
    EXPECT_EQ(real_timer_service.kill_event(id), TIMERR_NOCANDO);  // already gone
}

void never_called(uint32_t, uint32_t, uintptr_t, uintptr_t, uintptr_t) { ADD_FAILURE(); }

TEST(TimerService, RefusesWhatItCannotRun) {
    EXPECT_EQ(real_timer_service.set_event(10, 1, nullptr, 0, TIME_PERIODIC), 0u);
    EXPECT_EQ(real_timer_service.set_event(0, 1, never_called, 0, TIME_PERIODIC), 0u);
    EXPECT_EQ(real_timer_service.kill_event(0xFFFFFFF0u), TIMERR_NOCANDO);
    TimerCaps caps{0, 0};
    EXPECT_EQ(real_timer_service.get_dev_caps(&caps, sizeof caps), TIMERR_NOERROR);
    EXPECT_GE(caps.period_min, 1u);
    EXPECT_LE(caps.period_min, caps.period_max);
    EXPECT_NE(real_timer_service.get_dev_caps(&caps, 4), TIMERR_NOERROR);
}

}  // namespace
