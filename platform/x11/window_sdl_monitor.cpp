// Where on the desktop the show goes: the primary monitor. SDL knows the
// screens its video driver reports; an X screen that RandR divides into
// several monitors (one wide output split with xrandr --setmonitor, or
// outputs joined into one) is a single display to SDL, whose full screen
// would then span all of them. RandR's own list of monitors tells them apart.
#include <X11/Xlib.h>
#include <X11/extensions/Xrandr.h>

#include <cstring>

#include "platform/sdl/display_sdl.h"

namespace {

bool inside(const SDL_Rect& inner, const SDL_Rect& outer) {
    return inner.w > 0 && inner.h > 0 && inner.x >= outer.x && inner.y >= outer.y &&
           inner.x + inner.w <= outer.x + outer.w && inner.y + inner.h <= outer.y + outer.h;
}

// The primary RandR monitor inside the display (else the first one inside
// it), when the X server has RandR 1.5 and lists any.
bool randr_monitor_within(const SDL_Rect& display, SDL_Rect* monitor) {
    Display* connection = XOpenDisplay(nullptr);
    if (connection == nullptr) return false;
    bool found = false;
    int event_base = 0, error_base = 0, major = 0, minor = 0;
    if (XRRQueryExtension(connection, &event_base, &error_base) != 0 &&
        XRRQueryVersion(connection, &major, &minor) != 0 && (major > 1 || minor >= 5)) {
        int count = 0;
        XRRMonitorInfo* monitors =
            XRRGetMonitors(connection, DefaultRootWindow(connection), True, &count);
        for (int pass = 0; pass < 2 && !found; ++pass) {
            for (int i = 0; i < count && !found; ++i) {
                if (pass == 0 && monitors[i].primary == 0) continue;
                const SDL_Rect r{monitors[i].x, monitors[i].y, monitors[i].width,
                                 monitors[i].height};
                if (inside(r, display)) {
                    *monitor = r;
                    found = true;
                }
            }
        }
        if (monitors != nullptr) XRRFreeMonitors(monitors);
    }
    XCloseDisplay(connection);
    return found;
}

}  // namespace

bool sdl_show_bounds(SDL_Rect* bounds) {
    *bounds = SDL_Rect{0, 0, 640, 480};
    // Display 0 is the one SDL reports as primary.
    if (SDL_GetDisplayBounds(0, bounds) != 0) return false;
    const char* driver = SDL_GetCurrentVideoDriver();
    if (driver == nullptr || std::strcmp(driver, "x11") != 0) return false;
    SDL_Rect monitor{};
    if (!randr_monitor_within(*bounds, &monitor)) return false;
    if (monitor.w == bounds->w && monitor.h == bounds->h) return false;
    *bounds = monitor;
    return true;
}
