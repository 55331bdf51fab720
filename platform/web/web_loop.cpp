// The main loop in a browser page. The engine's loop never waits: it turns,
// draws when the last frame has gone up, and pumps the window's messages. A
// page must give its thread back to the browser or nothing is ever shown or
// heard, so the first peek of every pump yields (emscripten_sleep, which
// ASYNCIFY turns into a return to the browser and a resume from its timer)
// until the presentation timers are next due, then runs those that are, in
// deadline order, and only then takes the window's messages. So the loop's
// turns and the timers' ticks keep their native order on one thread: a
// frame drawn in one turn goes up at the next tick, and the peek that
// follows the tick shows it. Every pump also tops up the sound's queue
// (sound_output_web.cpp), which the worklet's reports do in between.
#include <emscripten.h>

#include "platform/web/page_hooks.h"
#include "platform/web/sound_output_web.h"
#include "platform/web/timer_service_web.h"
#include "platform/window.h"
#include "runtime/presentation.h"

namespace {

// Longest stay with the browser: the SDL events and the page's requests
// (page_hooks.cpp) are answered at least this often.
constexpr int64_t most_wait_ms = 16;

bool pump_started = false;

bool web_peek_message(WindowMessage* message, WindowHandle window) {
    if (!pump_started) {
        int64_t wait = web_timers_wait_ms();
        if (wait < 0 || wait > most_wait_ms) wait = wait < 0 ? 0 : most_wait_ms;
        web_sound_output_pump();
        emscripten_sleep(static_cast<unsigned int>(wait));
        web_sound_output_pump();
        const bool waiting = frame_ready.load(std::memory_order_acquire) != 0;
        web_timers_run_due();
        if (waiting && frame_ready.load(std::memory_order_acquire) == 0) web_note_presented();
    }
    pump_started = real_window_ops.peek_message(message, window);
    return pump_started;
}

WindowOps web_window_ops() {
    WindowOps ops = real_window_ops;
    ops.peek_message = web_peek_message;
    return ops;
}

const WindowOps page_window_ops = web_window_ops();

// Runs before main: the intro's pump goes through the page's loop.
const bool installed = [] {
    window_ops = &page_window_ops;
    return true;
}();

}  // namespace
