// The timer service in a browser page: one thread only, the page's. The
// main loop hands the thread back to the browser at every pump
// (web_loop.cpp); when the browser gives it back, the callbacks whose
// deadlines have passed run there, one at a time and in deadline order, so
// no two ever overlap and none runs inside a turn of the main loop. Periodic
// timers keep absolute deadlines (deadline += period) as natively, and ticks
// missed entirely (a tab in the background) are dropped, not fired in a burst.
#include "platform/web/timer_service_web.h"

#include <chrono>

#include "platform/timer_service.h"

namespace {

using Clock = std::chrono::steady_clock;

constexpr int32_t max_timers = 8;

struct Timer {
    uint32_t id = 0;  // 0: a free slot
    TimerCallback callback = nullptr;
    uintptr_t user = 0;
    Clock::duration period{};
    bool periodic = false;
    Clock::time_point deadline{};
};

Timer timers[max_timers];
uint32_t next_id = 1;

Timer* earliest() {
    Timer* first = nullptr;
    for (Timer& t : timers) {
        if (t.id != 0 && (first == nullptr || t.deadline < first->deadline)) first = &t;
    }
    return first;
}

uint32_t web_get_dev_caps(TimerCaps* caps, uint32_t size) {
    if (!caps || size < sizeof(TimerCaps)) return TIMERR_NOCANDO;
    caps->period_min = 1;
    caps->period_max = 1000000;
    return TIMERR_NOERROR;
}

uint32_t web_begin_period(uint32_t period) { return period >= 1 ? TIMERR_NOERROR : TIMERR_NOCANDO; }

uint32_t web_set_event(uint32_t delay, uint32_t, TimerCallback callback, uintptr_t user,
                       uint32_t kind) {
    if (!callback || delay == 0) return 0;
    for (Timer& t : timers) {
        if (t.id != 0) continue;
        const Clock::duration period = std::chrono::milliseconds(delay);
        t = Timer{
            next_id++, callback, user, period, (kind & TIME_PERIODIC) != 0, Clock::now() + period};
        return t.id;
    }
    return 0;
}

// Callbacks run only from web_timers_run_due, on this same thread, so none
// is ever running while another caller kills its timer.
uint32_t web_kill_event(uint32_t timer_id) {
    for (Timer& t : timers) {
        if (t.id != 0 && t.id == timer_id) {
            t = Timer{};
            return TIMERR_NOERROR;
        }
    }
    return TIMERR_NOCANDO;
}

}  // namespace

const TimerServiceOps real_timer_service = {web_get_dev_caps, web_begin_period, web_set_event,
                                            web_kill_event};
const TimerServiceOps* timer_service = &real_timer_service;

int64_t web_timers_wait_ms() {
    const Timer* first = earliest();
    if (first == nullptr) return -1;
    // Rounded up: a wait cut short would wake the page before anything is due.
    const auto left = std::chrono::ceil<std::chrono::milliseconds>(first->deadline - Clock::now());
    return left.count() > 0 ? left.count() : 0;
}

void web_timers_run_due() {
    for (;;) {
        Timer* due = earliest();
        const Clock::time_point now = Clock::now();
        if (due == nullptr || due->deadline > now) return;
        const uint32_t id = due->id;
        const TimerCallback callback = due->callback;
        const uintptr_t user = due->user;
        if (due->periodic) {
            do {
                due->deadline += due->period;
            } while (due->deadline <= now);
        } else {
            *due = Timer{};
        }
        callback(id, 0, user, 0, 0);
    }
}
