#pragma once
// Xlib for the live tests, kept out of the test files: its macros (None,
// Status, Bool) collide with GoogleTest's names.
#include <SDL.h>

#include <cstdint>

// XOpenDisplay on $DISPLAY, tried again for up to 5 s (a Display*, or null).
void* x11_open_display();
bool x11_connect();
void x11_disconnect();
// The open connection (a Display*), for other Xlib helpers of the tests.
void* x11_display();
// The root window's pixels from (0,0), as 0x00RRGGBB, width × height of them.
bool x11_grab_root(uint32_t* pixels, int32_t width, int32_t height);
// The X window behind an SDL window, 0 when there is none.
uint64_t x11_window_of(SDL_Window* window);
// What a window manager sends when the user closes a window.
bool x11_send_delete_window(uint64_t window);
// A viewable window with this exact title: top level, or a client inside a
// window manager's frame; 0 when there is none.
uint64_t x11_find_viewable_window(const char* title);
// Any viewable top-level window other than this one, or 0.
uint64_t x11_find_other_window(uint64_t ours);
// Whether window a is stacked above window b among the root's children.
bool x11_stacked_above(uint64_t a, uint64_t b);
// The window a dialog declares itself transient for, or 0.
uint64_t x11_transient_for(uint64_t window);
// Ends the client that owns the window (its connection is closed).
void x11_kill_client(uint64_t window);
// Moves the keyboard focus to the root (away from us) or to the window.
void x11_focus_root();
void x11_focus_window(uint64_t window);
// Another client's window: a plain 200x200 window with this title, mapped
// on its own connection; 0 if none could be made.
uint64_t x11_open_window(const char* title);
void x11_close_window(uint64_t window);
// Asks the window manager to make the window active (focus and raise it),
// as a task bar or a click would.
void x11_activate(uint64_t window);
// The window that has the keyboard focus.
uint64_t x11_focused_window();
