// The procedure of the show's window: activation into app_active, Escape and
// close requests into quit_requested. None of the four is passed on, so a
// close request only raises the flag and the window goes in display_close.
#include "display/display.h"
#include "runtime/intro.h"

intptr_t window_proc(WindowHandle window, uint32_t message, uintptr_t wparam, intptr_t lparam) {
    switch (message) {
        case WM_ACTIVATEAPP:
            // One 32-bit store; the presenter reads it on the timer thread.
            app_active.store(static_cast<uint32_t>(wparam), std::memory_order_relaxed);
            return 0;
        case WM_SETCURSOR: window_ops->set_cursor(nullptr); return 0;
        case WM_KEYDOWN:
            if ((wparam & 0xFF) == VK_ESCAPE) quit_requested = 1;
            return 0;
        case WM_CLOSE: quit_requested = 1; return 0;
        default: return window_ops->default_window_proc(window, message, wparam, lparam);
    }
}
