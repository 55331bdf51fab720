#pragma once
// RandR monitors for the live tests: one X screen divided the way
// `xrandr --setmonitor` divides it. Xlib stays out of the test files.
#include <cstdint>

struct MonitorSpec {
    const char* name;
    int32_t x, y, width, height;
    bool primary;
};

// Declares the monitors on the default screen of DISPLAY; false when the
// server lacks RandR 1.5 or refused them.
bool randr_set_monitors(const MonitorSpec* monitors, int32_t count);
// The position and size of an X window on the screen, false if unknown.
bool x11_window_rect(uint64_t window, int32_t* x, int32_t* y, int32_t* width, int32_t* height);
// Paints the root window (the desktop behind every window) in one colour.
bool x11_paint_root(uint32_t rgb);
