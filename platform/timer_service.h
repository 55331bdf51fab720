#pragma once
// Periodic timers with callbacks, run one at a time on one service thread.
#include <cstdint>

struct TimerCaps {
    uint32_t period_min;  // finest resolution the service offers, milliseconds
    uint32_t period_max;  // coarsest
};

// Callback form: timer identifier, message, user value and two reserved values.
using TimerCallback = void (*)(uint32_t timer_id, uint32_t message, uintptr_t user,
                               uintptr_t reserved1, uintptr_t reserved2);

constexpr uint32_t TIME_ONESHOT = 0;
constexpr uint32_t TIME_PERIODIC = 1;
constexpr uint32_t TIMERR_NOERROR = 0;
constexpr uint32_t TIMERR_NOCANDO = 97;

struct TimerServiceOps {
    uint32_t (*get_dev_caps)(TimerCaps* caps, uint32_t size);
    uint32_t (*begin_period)(uint32_t period);
    // Returns the new timer's identifier, or 0 when it cannot be created.
    uint32_t (*set_event)(uint32_t delay, uint32_t resolution, TimerCallback callback,
                          uintptr_t user, uint32_t kind);
    // Returns only when the timer's callback is not running (unless called from it).
    uint32_t (*kill_event)(uint32_t timer_id);
};

extern const TimerServiceOps real_timer_service;
// The table in use; tests point it at a double and put it back afterwards.
extern const TimerServiceOps* timer_service;
