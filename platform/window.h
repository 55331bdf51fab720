#pragma once
// Windows and their messages: what the system needs of a windowing platform.
// The real implementation sits on SDL2; tests inject messages through a double.
#include <cstdint>

struct PlatformWindow;  // opaque: owned by the platform
using WindowHandle = PlatformWindow*;

using WindowProc = intptr_t (*)(WindowHandle window, uint32_t message, uintptr_t wparam,
                                intptr_t lparam);

// Message numbers and key codes as the window system spells them.
constexpr uint32_t WM_CLOSE = 0x0010;
constexpr uint32_t WM_ACTIVATEAPP = 0x001C;
constexpr uint32_t WM_SETCURSOR = 0x0020;
constexpr uint32_t WM_KEYDOWN = 0x0100;
constexpr uint32_t VK_ESCAPE = 0x1B;

struct WindowMessage {
    WindowHandle window;
    uint32_t message;
    uintptr_t wparam;
    intptr_t lparam;
};

struct WindowClass {
    uint32_t style;
    WindowProc window_proc;
    const void* icon;        // null: no icon
    const char* class_name;  // also the title of the windows made from it
};

struct WindowOps {
    // Registers a class; the record must stay valid for the whole run.
    bool (*register_class)(const WindowClass* window_class);
    // Makes a window of a registered class; null when it cannot.
    WindowHandle (*create_window)(const char* class_name, const char* title, uint32_t style);
    // Null is accepted and does nothing.
    void (*destroy_window)(WindowHandle window);
    // Takes the next waiting message for the window; false at once when none waits.
    bool (*peek_message)(WindowMessage* message, WindowHandle window);
    void (*translate_message)(const WindowMessage* message);
    // Runs the window's procedure on the message and returns its result.
    intptr_t (*dispatch_message)(const WindowMessage* message);
    intptr_t (*default_window_proc)(WindowHandle window, uint32_t message, uintptr_t wparam,
                                    intptr_t lparam);
    // Shows no cursor over our window when given null.
    void (*set_cursor)(const void* cursor);
    // The screen saver: switched off while the show runs, on again at close.
    void (*set_screen_saver_active)(bool active);
};

extern const WindowOps real_window_ops;
// The table in use; tests point it at a double and put it back afterwards.
extern const WindowOps* window_ops;
