// Windows and their message queue over SDL2. Messages come from two places:
// the display layer posts activation when it takes the window, and SDL's
// events are translated as the pump asks for more (window_sdl_events.cpp).
// Each peek first puts the newest flipped frame on the screen, so the main
// loop's pump is also what shows the frames.
#include <cstring>

#include "platform/message_box.h"
#include "platform/sdl/display_sdl.h"
#include "platform/window.h"
#include "platform/window_mode.h"

namespace {

constexpr int32_t max_classes = 4;
constexpr int32_t max_windows = 2;
constexpr int32_t queue_capacity = 64;

const WindowClass* classes[max_classes] = {};
PlatformWindow windows[max_windows] = {};

// A ring of waiting messages, main thread only.
WindowMessage queue[queue_capacity];
int32_t queue_head = 0;
int32_t queue_count = 0;

bool live(WindowHandle window) {
    for (const PlatformWindow& slot : windows) {
        if (&slot == window && slot.sdl_window != nullptr) return true;
    }
    return false;
}

const WindowClass* find_class(const char* name) {
    for (const WindowClass* window_class : classes) {
        if (window_class != nullptr && std::strcmp(window_class->class_name, name) == 0) {
            return window_class;
        }
    }
    return nullptr;
}

// Removes the first waiting message for the window (any window when null).
bool take_queued(WindowMessage* message, WindowHandle window) {
    for (int32_t i = 0; i < queue_count; ++i) {
        const int32_t at = (queue_head + i) % queue_capacity;
        if (window != nullptr && queue[at].window != window) continue;
        *message = queue[at];
        for (int32_t j = i; j > 0; --j) {  // close the gap, keeping the order
            queue[(queue_head + j) % queue_capacity] = queue[(queue_head + j - 1) % queue_capacity];
        }
        queue_head = (queue_head + 1) % queue_capacity;
        --queue_count;
        return true;
    }
    return false;
}

void drop_queued(WindowHandle window) {
    WindowMessage unused;
    while (take_queued(&unused, window)) {
    }
}

bool register_class(const WindowClass* window_class) {
    if (window_class == nullptr || window_class->class_name == nullptr ||
        window_class->window_proc == nullptr || find_class(window_class->class_name) != nullptr) {
        return false;
    }
    for (const WindowClass*& slot : classes) {
        if (slot == nullptr) {
            slot = window_class;
            return true;
        }
    }
    return false;
}

// A resizable window in the middle of the desktop, hidden until the display
// takes it; the frame is scaled into whatever size the user gives it.
WindowHandle create_windowed(PlatformWindow* slot, const WindowClass* window_class,
                             const char* title) {
    SDL_Rect usable{0, 0, 640, 480};
    SDL_GetDisplayUsableBounds(0, &usable);
    int width = 0, height = 0;
    windowed_size(usable.w, usable.h, &width, &height);
    SDL_Window* sdl_window = SDL_CreateWindow(title != nullptr ? title : "", SDL_WINDOWPOS_CENTERED,
                                              SDL_WINDOWPOS_CENTERED, width, height,
                                              SDL_WINDOW_HIDDEN | SDL_WINDOW_RESIZABLE);
    if (sdl_window == nullptr) return nullptr;
    *slot = PlatformWindow{sdl_window, window_class, nullptr, nullptr, false, false};
    set_message_box_parent(sdl_window);
    return slot;
}

WindowHandle create_window(const char* class_name, const char* title, uint32_t) {
    if (class_name == nullptr) return nullptr;
    const WindowClass* window_class = find_class(class_name);
    if (window_class == nullptr || !sdl_video_open()) return nullptr;
    PlatformWindow* slot = nullptr;
    for (PlatformWindow& candidate : windows) {
        if (candidate.sdl_window == nullptr) {
            slot = &candidate;
            break;
        }
    }
    if (slot == nullptr) return nullptr;
    if (windowed_display()) return create_windowed(slot, window_class, title);
    // Made hidden, where the desktop is and as large: the window shows when
    // the display takes it full screen, and without a window manager a window
    // made smaller is only resized for full screen, not moved, so the picture
    // would sit off centre.
    SDL_Rect desktop;
    sdl_show_bounds(&desktop);
    SDL_Window* sdl_window =
        SDL_CreateWindow(title != nullptr ? title : "", desktop.x, desktop.y, desktop.w, desktop.h,
                         SDL_WINDOW_HIDDEN | SDL_WINDOW_BORDERLESS);
    if (sdl_window == nullptr) return nullptr;
    *slot = PlatformWindow{sdl_window, window_class, nullptr, nullptr, false, false};
    // A dialog of a failed start-up must show above this window.
    set_message_box_parent(sdl_window);
    return slot;
}

void destroy_window(WindowHandle window) {
    if (!live(window)) return;
    sdl_device_forget_window(window);
    drop_queued(window);
    set_message_box_parent(nullptr);
    SDL_DestroyWindow(window->sdl_window);
    *window = PlatformWindow{};
}

bool peek_message(WindowMessage* message, WindowHandle window) {
    if (window != nullptr && live(window)) {
        sdl_screen_show_newest(window);
    } else if (window == nullptr) {
        for (PlatformWindow& slot : windows) sdl_screen_show_newest(&slot);
    }
    for (;;) {
        if (take_queued(message, window)) return true;
        if (SDL_WasInit(SDL_INIT_VIDEO) == 0) return false;
        SDL_Event event;
        if (SDL_PollEvent(&event) == 0) return false;
        sdl_translate_event(event);
    }
}

// Keys need no character messages here: the show reads only key-down codes.
void translate_message(const WindowMessage*) {}

intptr_t dispatch_message(const WindowMessage* message) {
    if (message == nullptr || !live(message->window)) return 0;
    return message->window->window_class->window_proc(message->window, message->message,
                                                      message->wparam, message->lparam);
}

// No message that reaches a window here needs anything done by default.
intptr_t default_window_proc(WindowHandle, uint32_t, uintptr_t, intptr_t) { return 0; }

void set_cursor(const void* cursor) {
    if (SDL_WasInit(SDL_INIT_VIDEO) == 0) return;
    if (windowed_display()) return;  // a window on the desktop keeps the cursor
    SDL_ShowCursor(cursor == nullptr ? SDL_DISABLE : SDL_ENABLE);
}

void set_screen_saver_active(bool active) {
    // The saver follows our connection to the display: with no video up it
    // is not held off by us, which is "on".
    if (SDL_WasInit(SDL_INIT_VIDEO) == 0) return;
    if (active) {
        SDL_EnableScreenSaver();
    } else {
        SDL_DisableScreenSaver();
    }
}

}  // namespace

void sdl_window_post(WindowHandle window, uint32_t message, uintptr_t wparam, intptr_t lparam) {
    if (!live(window)) return;
    if (queue_count == queue_capacity) return;  // a flood: later ones are dropped
    queue[(queue_head + queue_count) % queue_capacity] =
        WindowMessage{window, message, wparam, lparam};
    ++queue_count;
}

PlatformWindow* sdl_window_from_id(uint32_t window_id) {
    for (PlatformWindow& slot : windows) {
        if (slot.sdl_window != nullptr && SDL_GetWindowID(slot.sdl_window) == window_id)
            return &slot;
    }
    return nullptr;
}

PlatformWindow* sdl_first_window() {
    for (PlatformWindow& slot : windows) {
        if (slot.sdl_window != nullptr) return &slot;
    }
    return nullptr;
}

const WindowOps real_window_ops = {register_class,      create_window,     destroy_window,
                                   peek_message,        translate_message, dispatch_message,
                                   default_window_proc, set_cursor,        set_screen_saver_active};
const WindowOps* window_ops = &real_window_ops;
