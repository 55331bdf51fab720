#pragma once
// Xlib helpers for the windowed-mode test, which runs under a window manager:
// windows are found below the manager's frames, and the cursor is read back.
#include <cstdint>
#include <string>
#include <vector>

bool window_x11_connect();
void window_x11_disconnect();
// A viewable window with this exact title anywhere in the tree (below the
// window manager's frames too), or 0.
uint64_t window_x11_find(const char* title);
// The window's place on the screen (root coordinates) and size.
bool window_x11_rect(uint64_t window, int32_t* x, int32_t* y, int32_t* width, int32_t* height);
// The screen's size.
void window_x11_screen_size(int32_t* width, int32_t* height);
// The screen's pixels in a rectangle, as 0x00RRGGBB.
std::vector<uint32_t> window_x11_grab(int32_t x, int32_t y, int32_t width, int32_t height);
// Whether the cursor the screen shows now has any visible pixel (a hidden
// cursor is an empty image).
bool window_x11_cursor_visible();
// Writes pixels (0x00RRGGBB) as an RGB PNG, for a person to look at.
bool window_x11_write_png(const std::string& path, const std::vector<uint32_t>& pixels,
                          int32_t width, int32_t height);
