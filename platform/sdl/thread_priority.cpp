// SDL knows each system's way: SetThreadPriority on Windows; on Linux the
// thread's nice value, or RealtimeKit over D-Bus where the user may not
// lower it.
#include "platform/thread_priority.h"

#include <SDL.h>

bool raise_thread_to_time_critical() {
    return SDL_SetThreadPriority(SDL_THREAD_PRIORITY_TIME_CRITICAL) == 0;
}
