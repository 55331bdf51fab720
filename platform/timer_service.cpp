// The timer service: one thread runs every callback, so no two callbacks ever
// overlap. Periodic timers tick on absolute deadlines of the monotonic clock
// (deadline += period), so lateness never accumulates into drift.
#include "platform/timer_service.h"

#include "platform/thread_priority.h"

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <new>
#include <system_error>
#include <thread>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

struct Timer {
    uint32_t id;
    TimerCallback callback;
    uintptr_t user;
    Clock::duration period;
    bool periodic;
    Clock::time_point deadline;
};

struct Service {
    std::mutex mutex;
    std::condition_variable changed;   // timers added or removed
    std::condition_variable finished;  // a callback has returned
    std::vector<Timer> timers;
    uint32_t next_id = 1;
    uint32_t running_id = 0;
    std::thread::id worker_id;
    bool started = false;
};

// Made once and never destroyed: the worker may still be waiting when the
// process ends, and a joinable thread must not be destroyed.
Service& service() {
    static Service* s = new Service;
    return *s;
}

void run_worker(Service* s) {
    // A tick that waits behind ordinary work shows its frame late; where the
    // system does not allow the raise, the ticks run as they are.
    raise_thread_to_time_critical();
    std::unique_lock lock(s->mutex);
    for (;;) {
        if (s->timers.empty()) {
            s->changed.wait(lock);
            continue;
        }
        size_t earliest = 0;
        for (size_t i = 1; i < s->timers.size(); ++i) {
            if (s->timers[i].deadline < s->timers[earliest].deadline) earliest = i;
        }
        const Clock::time_point deadline = s->timers[earliest].deadline;
        if (Clock::now() < deadline) {
            s->changed.wait_until(lock, deadline);
            continue;  // the set may have changed while waiting
        }
        Timer& due = s->timers[earliest];
        const uint32_t id = due.id;
        const TimerCallback callback = due.callback;
        const uintptr_t user = due.user;
        if (due.periodic) {
            // Stay on the grid; ticks missed entirely (a stalled machine) are
            // dropped rather than fired in a burst.
            const Clock::time_point now = Clock::now();
            do {
                due.deadline += due.period;
            } while (due.deadline <= now);
        } else {
            s->timers.erase(s->timers.begin() + static_cast<std::ptrdiff_t>(earliest));
        }
        s->running_id = id;
        lock.unlock();
        callback(id, 0, user, 0, 0);
        lock.lock();
        s->running_id = 0;
        s->finished.notify_all();
    }
}

uint32_t real_get_dev_caps(TimerCaps* caps, uint32_t size) {
    if (!caps || size < sizeof(TimerCaps)) return TIMERR_NOCANDO;
    caps->period_min = 1;
    caps->period_max = 1000000;
    return TIMERR_NOERROR;
}

// Deadlines are kept to the clock's own precision; there is nothing to raise.
uint32_t real_begin_period(uint32_t period) {
    return period >= 1 ? TIMERR_NOERROR : TIMERR_NOCANDO;
}

uint32_t real_set_event(uint32_t delay, uint32_t, TimerCallback callback, uintptr_t user,
                        uint32_t kind) {
    if (!callback || delay == 0) return 0;
    Service& s = service();
    std::lock_guard lock(s.mutex);
    if (!s.started) {
        try {
            std::thread worker(run_worker, &s);
            s.worker_id = worker.get_id();
            worker.detach();
        } catch (const std::system_error&) {
            return 0;
        } catch (const std::bad_alloc&) {
            return 0;
        }
        s.started = true;
    }
    const Clock::duration period = std::chrono::milliseconds(delay);
    const uint32_t id = s.next_id++;
    s.timers.push_back(
        Timer{id, callback, user, period, (kind & TIME_PERIODIC) != 0, Clock::now() + period});
    s.changed.notify_all();
    return id;
}

uint32_t real_kill_event(uint32_t timer_id) {
    Service& s = service();
    std::unique_lock lock(s.mutex);
    bool found = false;
    for (size_t i = 0; i < s.timers.size(); ++i) {
        if (s.timers[i].id == timer_id) {
            s.timers.erase(s.timers.begin() + static_cast<std::ptrdiff_t>(i));
            found = true;
            break;
        }
    }
    // A callback that kills its own timer must not wait for itself.
    if (std::this_thread::get_id() != s.worker_id) {
        s.finished.wait(lock, [&] { return s.running_id != timer_id; });
    }
    s.changed.notify_all();
    return found ? TIMERR_NOERROR : TIMERR_NOCANDO;
}

}  // namespace

const TimerServiceOps real_timer_service = {real_get_dev_caps, real_begin_period, real_set_event,
                                            real_kill_event};
const TimerServiceOps* timer_service = &real_timer_service;
