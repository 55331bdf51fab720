#include "display_x11.h"

#include <SDL_syswm.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <cstring>

namespace {

Display* connection = nullptr;

// A window that went away between finding and using it is the test's
// failure to report, not a reason to end the test program.
int ignore_error(Display*, XErrorEvent*) { return 0; }

}  // namespace

bool x11_connect() {
    XSetErrorHandler(ignore_error);
    connection = XOpenDisplay(nullptr);
    return connection != nullptr;
}

void x11_disconnect() {
    if (connection != nullptr) XCloseDisplay(connection);
    connection = nullptr;
}

bool x11_grab_root(uint32_t* pixels, int32_t width, int32_t height) {
    XImage* image = XGetImage(connection, DefaultRootWindow(connection), 0, 0,
                              static_cast<unsigned>(width), static_cast<unsigned>(height),
                              AllPlanes, ZPixmap);
    if (image == nullptr) return false;
    for (int32_t y = 0; y < height; ++y) {
        for (int32_t x = 0; x < width; ++x) {
            pixels[y * width + x] = static_cast<uint32_t>(XGetPixel(image, x, y)) & 0xFFFFFF;
        }
    }
    XDestroyImage(image);
    return true;
}

uint64_t x11_window_of(SDL_Window* window) {
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (!SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11) return 0;
    return info.info.x11.window;
}

bool x11_send_delete_window(uint64_t window) {
    XEvent event{};
    event.xclient.type = ClientMessage;
    event.xclient.window = window;
    event.xclient.message_type = XInternAtom(connection, "WM_PROTOCOLS", False);
    event.xclient.format = 32;
    event.xclient.data.l[0] = static_cast<long>(XInternAtom(connection, "WM_DELETE_WINDOW", False));
    event.xclient.data.l[1] = CurrentTime;
    const bool sent = XSendEvent(connection, window, False, NoEventMask, &event) != 0;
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

uint64_t x11_find_viewable_window(const char* title) {
    Window root = 0, parent = 0;
    Window* children = nullptr;
    unsigned count = 0;
    if (XQueryTree(connection, DefaultRootWindow(connection), &root, &parent, &children, &count) == 0) {
        return 0;
    }
    uint64_t found = 0;
    for (unsigned i = 0; i < count && found == 0; ++i) {
        char* name = nullptr;
        if (XFetchName(connection, children[i], &name) != 0 && name != nullptr) {
            XWindowAttributes attributes;
            if (std::strcmp(name, title) == 0 &&
                XGetWindowAttributes(connection, children[i], &attributes) != 0 &&
                attributes.map_state == IsViewable) {
                found = children[i];
            }
            XFree(name);
        }
    }
    if (children != nullptr) XFree(children);
    return found;
}
