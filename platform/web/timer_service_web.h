#pragma once
// The browser's timer service, run by the page's loop (web_loop.cpp).
#include <cstdint>

// Milliseconds until the earliest timer is due (0 if one is due now), or -1
// with no timer set.
int64_t web_timers_wait_ms();
// Runs every callback whose deadline has passed, in deadline order.
void web_timers_run_due();
