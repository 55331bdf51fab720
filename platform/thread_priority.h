#pragma once
// The calling thread scheduled ahead of ordinary work, as the callbacks of a
// multimedia timer are: the presentation's ticks must come on time even while
// a compile keeps every core busy.

// True when the system gave the thread the higher priority; otherwise it runs
// on as before (a user the system does not let raise a thread, and no
// RealtimeKit to ask).
bool raise_thread_to_time_critical();
