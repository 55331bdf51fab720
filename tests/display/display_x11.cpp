/*
 * Gives tests one shared X connection: x11_connect must run before the other helpers, and
 * x11_disconnect ends it. That connection serves several helpers: grabbing root pixels, finding
 * viewable windows by title through a bounded tree walk, comparing stacking order, focusing, and
 * sending the client messages a window manager or pager would send. An error handler that ignores
 * X errors is installed at connect, so a vanished window gives empty results rather than ending
 * the test. A second connection, separate from the shared one, owns a window made on behalf of
 * "another client".
 */
#include "display_x11.h"

#include <SDL_syswm.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <unistd.h>

#include <cstring>

namespace {

// Null before x11_connect and after x11_disconnect; every helper except x11_open_window and
// x11_close_window uses it.
Display* connection = nullptr;

// A window that went away between finding and using it is the test's
// failure to report, not a reason to end the test program.
int ignore_error(Display*, XErrorEvent*) { return 0; }

}  // namespace

// Up to 50 tries 100 ms apart, about 5 seconds, then nullptr; the caller owns the returned
// display.
void* x11_open_display() {
    // A fresh Xvfb resets itself when its last client leaves, and a
    // connection made during that reset is refused: try again for a while.
    for (int attempt = 0; attempt < 50; ++attempt) {
        if (Display* display = XOpenDisplay(nullptr)) return display;
        usleep(100 * 1000);
    }
    return nullptr;
}

bool x11_connect() {
    // Installed before opening so errors from the very first requests are ignored as well.
    XSetErrorHandler(ignore_error);
    connection = static_cast<Display*>(x11_open_display());
    return connection != nullptr;
}

void* x11_display() { return connection; }

void x11_disconnect() {
    if (connection != nullptr) XCloseDisplay(connection);
    connection = nullptr;
}

// The caller's buffer must hold width*height values; the region starts at the root's top-left
// corner.
bool x11_grab_root(uint32_t* pixels, int32_t width, int32_t height) {
    XImage* image =
        XGetImage(connection, DefaultRootWindow(connection), 0, 0, static_cast<unsigned>(width),
                  static_cast<unsigned>(height), AllPlanes, ZPixmap);
    if (image == nullptr) return false;
    for (int32_t y = 0; y < height; ++y) {
        for (int32_t x = 0; x < width; ++x) {
            // Keeping only the low 24 bits drops any top byte, so a black pixel reads exactly 0.
            pixels[y * width + x] = static_cast<uint32_t>(XGetPixel(image, x, y)) & 0xFFFFFF;
        }
    }
    XDestroyImage(image);
    return true;
}

uint64_t x11_window_of(SDL_Window* window) {
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    // SDL needs the version filled in first; a non-X11 video backend yields 0.
    if (!SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11) return 0;
    return info.info.x11.window;
}

// Delivers the same WM_DELETE_WINDOW protocol message a window manager sends when its close button
// is pressed.
bool x11_send_delete_window(uint64_t window) {
    XEvent event{};
    event.xclient.type = ClientMessage;
    event.xclient.window = window;
    event.xclient.message_type = XInternAtom(connection, "WM_PROTOCOLS", False);
    event.xclient.format = 32;
    event.xclient.data.l[0] = static_cast<long>(XInternAtom(connection, "WM_DELETE_WINDOW", False));
    event.xclient.data.l[1] = CurrentTime;
    const bool sent = XSendEvent(connection, window, False, NoEventMask, &event) != 0;
    // No reply is awaited, so the flush is what actually sends the event now.
    XFlush(connection);
    return sent;
}

void x11_focus_root() {
    XSetInputFocus(connection, PointerRoot, RevertToPointerRoot, CurrentTime);
    XFlush(connection);
}

void x11_focus_window(uint64_t window) {
    XSetInputFocus(connection, window, RevertToParent, CurrentTime);
    XFlush(connection);
}

namespace {

// The window's title, from the UTF-8 name where it has one, else the old one.
bool has_title(Window window, const char* title) {
    Atom type = 0;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* value = nullptr;
    bool same = false;
    // 256 is in 32-bit units, so titles up to 1024 bytes are read; Xlib terminates the returned
    // data, which strcmp relies on.
    if (XGetWindowProperty(connection, window, XInternAtom(connection, "_NET_WM_NAME", False), 0,
                           256, False, XInternAtom(connection, "UTF8_STRING", False), &type,
                           &format, &count, &after, &value) == Success &&
        value != nullptr) {
        same = std::strcmp(reinterpret_cast<char*>(value), title) == 0;
        XFree(value);
        if (same) return true;
    }
    char* name = nullptr;
    // Falls back to the older WM_NAME when the UTF-8 name is absent or differs.
    if (XFetchName(connection, window, &name) != 0 && name != nullptr) {
        same = std::strcmp(name, title) == 0;
        XFree(name);
    }
    return same;
}

bool viewable(Window window) {
    XWindowAttributes attributes;
    // A window that is gone makes the query fail and counts as not viewable.
    return XGetWindowAttributes(connection, window, &attributes) != 0 &&
           attributes.map_state == IsViewable;
}

// The root's child that holds the window: the window itself without a window
// manager, the manager's frame around it with one.
Window top_level_of(Window window) {
    const Window root_window = DefaultRootWindow(connection);
    // Walks up at most 8 parents; returns 0 for window 0, a vanished window, or no root child
    // within that depth.
    for (int depth = 0; depth < 8 && window != 0; ++depth) {
        Window root = 0, parent = 0;
        Window* children = nullptr;
        unsigned count = 0;
        if (XQueryTree(connection, window, &root, &parent, &children, &count) == 0) return 0;
        if (children != nullptr) XFree(children);
        if (parent == root_window) return window;
        window = parent;
    }
    return 0;
}

// The first viewable window below the given one (itself included, down to a
// window manager's frames and their clients) that passes the test, or 0.
uint64_t find_within(Window window, int depth, bool (*test)(Window, const void*),
                     const void* argument) {
    // An unviewable window is pruned along with its whole subtree.
    if (!viewable(window)) return 0;
    if (test(window, argument)) return window;
    // find_top_level passes 2: a root child, its children (a client in a frame), and one level
    // below.
    if (depth == 0) return 0;
    Window root = 0, parent = 0;
    Window* children = nullptr;
    unsigned count = 0;
    if (XQueryTree(connection, window, &root, &parent, &children, &count) == 0) return 0;
    uint64_t found = 0;
    // Children come bottom to top, so the lowest-stacked match wins.
    for (unsigned i = 0; i < count && found == 0; ++i) {
        found = find_within(children[i], depth - 1, test, argument);
    }
    if (children != nullptr) XFree(children);
    return found;
}

// The first viewable top-level window (or client window inside a window
// manager's frame) that passes the test, or 0.
uint64_t find_top_level(bool (*test)(Window, const void*), const void* argument) {
    Window root = 0, parent = 0;
    Window* children = nullptr;
    unsigned count = 0;
    if (XQueryTree(connection, DefaultRootWindow(connection), &root, &parent, &children, &count) ==
        0) {
        return 0;
    }
    uint64_t found = 0;
    for (unsigned i = 0; i < count && found == 0; ++i) {
        found = find_within(children[i], 2, test, argument);
    }
    if (children != nullptr) XFree(children);
    return found;
}

}  // namespace

uint64_t x11_find_viewable_window(const char* title) {
    return find_top_level(
        [](Window window, const void* wanted) {
            return has_title(window, static_cast<const char*>(wanted));
        },
        title);
}

uint64_t x11_find_other_window(uint64_t ours) {
    // Another client's window: not ours, nor a frame around ours.
    Window root = 0, parent = 0;
    Window* children = nullptr;
    unsigned count = 0;
    if (XQueryTree(connection, DefaultRootWindow(connection), &root, &parent, &children, &count) ==
        0) {
        return 0;
    }
    // If ours cannot be traced to a root child, our_top is 0 and any viewable root child
    // qualifies.
    const Window our_top = top_level_of(ours);
    uint64_t found = 0;
    for (unsigned i = 0; i < count && found == 0; ++i) {
        if (children[i] != our_top && viewable(children[i])) found = children[i];
    }
    if (children != nullptr) XFree(children);
    return found;
}

bool x11_stacked_above(uint64_t a, uint64_t b) {
    Window root = 0, parent = 0;
    Window* children = nullptr;
    unsigned count = 0;
    if (XQueryTree(connection, DefaultRootWindow(connection), &root, &parent, &children, &count) ==
        0) {
        return false;
    }
    // The children come bottom first; a managed window counts by its frame.
    a = top_level_of(a);
    b = top_level_of(b);
    int64_t at_a = -1, at_b = -1;
    for (unsigned i = 0; i < count; ++i) {
        if (children[i] == a) at_a = i;
        if (children[i] == b) at_b = i;
    }
    if (children != nullptr) XFree(children);
    // False when either window is not under a root child, for example if it has vanished.
    return at_a >= 0 && at_b >= 0 && at_a > at_b;
}

uint64_t x11_transient_for(uint64_t window) {
    Window owner = 0;
    // Returns 0 when the window carries no transient-for hint.
    if (XGetTransientForHint(connection, window, &owner) == 0) return 0;
    return owner;
}

void x11_kill_client(uint64_t window) {
    // Ends the connection of whichever client created the window.
    XKillClient(connection, window);
    XFlush(connection);
}

namespace {

// Kept apart from connection so the window it creates belongs to a different client.
Display* other_connection = nullptr;

}  // namespace

// Reuses an open second connection; 0 when none can be opened. XSync waits until the server has
// mapped the window.
uint64_t x11_open_window(const char* title) {
    if (other_connection == nullptr) other_connection = XOpenDisplay(nullptr);
    if (other_connection == nullptr) return 0;
    const int screen = DefaultScreen(other_connection);
    const Window window = XCreateSimpleWindow(
        other_connection, RootWindow(other_connection, screen), 100, 100, 200, 200, 0,
        BlackPixel(other_connection, screen), WhitePixel(other_connection, screen));
    XStoreName(other_connection, window, title);
    XMapRaised(other_connection, window);
    XSync(other_connection, False);
    return window;
}

void x11_close_window(uint64_t window) {
    if (other_connection == nullptr) return;
    // Only one such window is tracked: closing the connection also ends any others it made.
    XDestroyWindow(other_connection, window);
    XCloseDisplay(other_connection);
    other_connection = nullptr;
}

void x11_activate(uint64_t window) {
    XEvent event{};
    event.xclient.type = ClientMessage;
    event.xclient.window = window;
    event.xclient.message_type = XInternAtom(connection, "_NET_ACTIVE_WINDOW", False);
    event.xclient.format = 32;
    event.xclient.data.l[0] = 2;  // from a pager: the manager does as asked
    event.xclient.data.l[1] = CurrentTime;
    // Sent to the root with the redirect masks so the window manager, not the window, receives it.
    XSendEvent(connection, DefaultRootWindow(connection), False,
               SubstructureRedirectMask | SubstructureNotifyMask, &event);
    XFlush(connection);
}

uint64_t x11_focused_window() {
    Window focus = 0;
    int revert = 0;
    // The result can be None or PointerRoot rather than a real window.
    XGetInputFocus(connection, &focus, &revert);
    return focus;
}
