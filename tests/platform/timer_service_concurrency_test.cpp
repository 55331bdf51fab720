// The real timer service, on real threads and the real clock. Timing checks
// use medians and generous bounds: these machines stall for up to ~200 ms now
// and then.
#include "platform/timer_service.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <atomic>
#include <chrono>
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
    spin_for(std::chrono::microseconds(1000));  // a callback that takes real time
}

TEST(TimerService, PeriodicTicksStayOnTheirGridWithoutDrift) {
    TickLog log;
    const auto start = Clock::now();
    const uint32_t id =
        real_timer_service.set_event(5, 1, log_tick, reinterpret_cast<uintptr_t>(&log), TIME_PERIODIC);
    ASSERT_NE(id, 0u);
    std::this_thread::sleep_for(std::chrono::milliseconds(640));
    EXPECT_EQ(real_timer_service.kill_event(id), TIMERR_NOERROR);

    std::lock_guard lock(log.mutex);
    ASSERT_GE(log.ticks.size(), 60u);
    for (const uintptr_t user : log.users) EXPECT_EQ(user, reinterpret_cast<uintptr_t>(&log));
    // Lateness of tick n against start + 5 ms * (n + 1). A service that waits a
    // period after each callback drifts by the callback's 1 ms every tick.
    auto lateness_ms = [&](size_t n) {
        const auto due = start + std::chrono::milliseconds(5 * (n + 1));
        return std::chrono::duration<double, std::milli>(log.ticks[n] - due).count();
    };
    std::vector<double> early, late;
    for (size_t n = 0; n < 20; ++n) early.push_back(lateness_ms(n));
    // Ticks missed in a stall are dropped, so later ticks are matched to the
    // grid slot they fall in.
    for (size_t n = log.ticks.size() - 20; n < log.ticks.size(); ++n) {
        const double since = std::chrono::duration<double, std::milli>(log.ticks[n] - start).count();
        const double slot = std::floor(since / 5.0) * 5.0;
        late.push_back(since - slot);
        EXPECT_GE(since, 5.0 * static_cast<double>(n + 1) - 0.001);  // never early
    }
    EXPECT_GE(median(early), 0.0);
    EXPECT_LT(median(early), 3.0);
    EXPECT_LT(median(late), 3.0);
    // The count of ticks is what the grid allows: no more, and (stalls aside) few less.
    EXPECT_LE(log.ticks.size(), 640u / 5u + 1u);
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

std::atomic<uint32_t> self_id{0};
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
