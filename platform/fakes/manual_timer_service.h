#pragma once
// A timer service on a manual clock: nothing fires until the test advances
// time, and then the due callbacks run in deadline order on the test's thread.
#include <cstdint>
#include <vector>

#include "platform/timer_service.h"

struct ManualTimerCall {
    enum Kind { GetDevCaps, BeginPeriod, SetEvent, KillEvent } kind;
    uint32_t value;   // period, delay or identifier
    uint32_t result;  // identifier made, or the call's result
};

struct ManualTimerService {
    TimerCaps caps{1, 1000000};
    // Identifiers handed out in turn; a 0 among them makes that creation fail.
    std::vector<uint32_t> refuse_creation;  // delays for which set_event returns 0
    std::vector<ManualTimerCall> calls;
    uint64_t now_ms = 0;
};

// Installs a fresh manual service as timer_service and returns it.
ManualTimerService& install_manual_timer_service();
// Puts the real service back.
void restore_real_timer_service();
// Moves the clock forward, firing every callback that falls due on the way.
void manual_timer_advance(uint64_t milliseconds);
