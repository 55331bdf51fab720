/*
 * A timer service double on a clock that moves only in manual_timer_advance. set_event records a
 * timer whose deadline is measured from state.now_ms, kill_event removes it, and each call is
 * appended to state.calls. Advancing fires due timers one at a time in deadline order, moving
 * now_ms to each deadline first, so callbacks see the time they were due.
 */
#include "platform/fakes/manual_timer_service.h"

#include <algorithm>

namespace {

struct ManualTimer {
    uint32_t id;
    TimerCallback callback;
    uintptr_t user;
    uint32_t period;
    bool periodic;
    uint64_t deadline;
};

ManualTimerService state;
std::vector<ManualTimer> timers;
uint32_t next_id = 1;

uint32_t get_dev_caps(TimerCaps* caps, uint32_t size) {
    state.calls.push_back({ManualTimerCall::GetDevCaps, size, 0});
    if (caps) *caps = state.caps;
    return TIMERR_NOERROR;
}

uint32_t begin_period(uint32_t period) {
    state.calls.push_back({ManualTimerCall::BeginPeriod, period, 0});
    return TIMERR_NOERROR;
}

uint32_t set_event(uint32_t delay, uint32_t, TimerCallback callback, uintptr_t user,
                   uint32_t kind) {
    // Creation is refused by delay: a delay listed in refuse_creation yields identifier 0 and no
    // timer, and the refusal is still logged.
    const bool refused = std::find(state.refuse_creation.begin(), state.refuse_creation.end(),
                                   delay) != state.refuse_creation.end();
    const uint32_t id = refused ? 0 : next_id++;
    state.calls.push_back({ManualTimerCall::SetEvent, delay, id});
    if (id != 0) {
        timers.push_back(
            {id, callback, user, delay, (kind & TIME_PERIODIC) != 0, state.now_ms + delay});
    }
    return id;
}

uint32_t kill_event(uint32_t id) {
    state.calls.push_back({ManualTimerCall::KillEvent, id, 0});
    const auto it = std::find_if(timers.begin(), timers.end(),
                                 [id](const ManualTimer& t) { return t.id == id; });
    // An unknown identifier, or a one-shot timer that has already fired, fails here but is still
    // logged.
    if (it == timers.end()) return TIMERR_NOCANDO;
    timers.erase(it);
    return TIMERR_NOERROR;
}

const TimerServiceOps manual_ops = {get_dev_caps, begin_period, set_event, kill_event};

}  // namespace

ManualTimerService& install_manual_timer_service() {
    state = ManualTimerService{};
    timers.clear();
    next_id = 1;
    timer_service = &manual_ops;
    return state;
}

void restore_real_timer_service() { timer_service = &real_timer_service; }

void manual_timer_advance(uint64_t milliseconds) {
    const uint64_t end = state.now_ms + milliseconds;
    for (;;) {
        // The earliest deadline first; equal deadlines in creation order.
        auto due = timers.end();
        // Searching afresh each round lets callbacks add or kill timers; the strict comparison
        // keeps the earlier entry on a tie.
        for (auto it = timers.begin(); it != timers.end(); ++it) {
            if (it->deadline <= end && (due == timers.end() || it->deadline < due->deadline))
                due = it;
        }
        if (due == timers.end()) break;
        state.now_ms = due->deadline;
        // The timer is copied before erasing, since erase invalidates due. A periodic timer
        // created at 0 with period 10, then advanced by 25, fires at 10 and 20 and leaves now_ms
        // at 25.
        const ManualTimer fired = *due;
        if (due->periodic) {
            due->deadline += due->period;
        } else {
            timers.erase(due);
        }
        fired.callback(fired.id, 0, fired.user, 0, 0);
    }
    state.now_ms = end;
}
