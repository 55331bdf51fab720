/*
 * Drives the X server directly through Xlib for the desktop tests. Each call opens its own
 * connection through connect and closes it before returning. randr_set_monitors declares RandR
 * monitors and learns of refusals through a file-level flag that a temporary error handler sets,
 * read only after XSync. x11_window_rect and x11_paint_root read a window's place on the screen
 * and paint the root background.
 */
#include "randr_monitors.h"

#include <X11/Xlib.h>
#include <X11/extensions/Xrandr.h>
#include <time.h>

namespace {

// Set by note_error on any X error while monitors are declared; cleared before each declaration.
bool refused = false;

// Xvfb may reset a connection that follows right after another client left.
Display* connect() {
    // At most 20 tries, 100 ms apart: about two seconds before giving up with nullptr.
    for (int attempt = 0; attempt < 20; ++attempt) {
        Display* connection = XOpenDisplay(nullptr);
        if (connection != nullptr) return connection;
        struct timespec pause {
            0, 100000000
        };
        nanosleep(&pause, nullptr);
    }
    return nullptr;
}

int note_error(Display*, XErrorEvent*) {
    refused = true;
    return 0;
}

}  // namespace

bool randr_set_monitors(const MonitorSpec* monitors, int32_t count) {
    Display* connection = connect();
    if (connection == nullptr) return false;
    int event_base = 0, error_base = 0, major = 0, minor = 0;
    // The version must be asked for before monitor requests are understood.
    bool ok = XRRQueryExtension(connection, &event_base, &error_base) != 0 &&
              XRRQueryVersion(connection, &major, &minor) != 0 && (major > 1 || minor >= 5);
    if (ok) {
        refused = false;
        XErrorHandler previous = XSetErrorHandler(note_error);
        // One monitor record, reused for every spec: each field is overwritten before each
        // XRRSetMonitor.
        XRRMonitorInfo* info = XRRAllocateMonitor(connection, 0);
        for (int32_t i = 0; i < count; ++i) {
            info->name = XInternAtom(connection, monitors[i].name, False);
            info->primary = monitors[i].primary ? True : False;
            info->automatic = False;
            info->x = monitors[i].x;
            info->y = monitors[i].y;
            info->width = monitors[i].width;
            info->height = monitors[i].height;
            // A 96 dpi screen's size in millimetres.
            info->mwidth = monitors[i].width * 254 / 960;
            // For example, 800 pixels give 800 * 254 / 960 = 211 mm.
            info->mheight = monitors[i].height * 254 / 960;
            XRRSetMonitor(connection, DefaultRootWindow(connection), info);
        }
        // Requests are buffered; XSync sends them and waits for replies, so any refusal has
        // reached note_error before the flag is read.
        XSync(connection, False);
        XRRFreeMonitors(info);
        XSetErrorHandler(previous);
        ok = !refused;
    }
    XCloseDisplay(connection);
    return ok;
}

bool x11_window_rect(uint64_t window, int32_t* x, int32_t* y, int32_t* width, int32_t* height) {
    Display* connection = connect();
    if (connection == nullptr) return false;
    XWindowAttributes attributes;
    Window child = 0;
    int root_x = 0, root_y = 0;
    // Translating the window's origin 0,0 to the root gives its position on the screen rather than
    // within its parent.
    const bool ok = XGetWindowAttributes(connection, window, &attributes) != 0 &&
                    XTranslateCoordinates(connection, window, DefaultRootWindow(connection), 0, 0,
                                          &root_x, &root_y, &child) != 0;
    if (ok) {
        *x = root_x;
        *y = root_y;
        *width = attributes.width;
        *height = attributes.height;
    }
    XCloseDisplay(connection);
    return ok;
}

bool x11_paint_root(uint32_t rgb) {
    Display* connection = connect();
    if (connection == nullptr) return false;
    // A 24-bit TrueColor screen takes the RGB value as its pixel.
    XSetWindowBackground(connection, DefaultRootWindow(connection), rgb);
    XClearWindow(connection, DefaultRootWindow(connection));
    XSync(connection, False);
    XCloseDisplay(connection);
    return true;
}
