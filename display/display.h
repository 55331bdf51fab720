#pragma once
// The full-screen window and the display device behind it.
#include <atomic>
#include <cstdint>

#include "display/converters.h"
#include "platform/window.h"

extern WindowHandle main_window;
extern int32_t display_width;
extern int32_t display_height;
extern PixelConverter active_converter;
// Last wParam of WM_ACTIVATEAPP: non-zero while the show is the active application.
// Written on the main thread, read by the presenter on the timer thread.
extern std::atomic<uint32_t> app_active;

// 1 when the device is ready, 0 at the first step that fails.
int display_open(const char* title, int32_t width, int32_t height);
// Safe in every state: after a full open, a partial one, or none.
void display_close();
intptr_t window_proc(WindowHandle window, uint32_t message, uintptr_t wparam, intptr_t lparam);
