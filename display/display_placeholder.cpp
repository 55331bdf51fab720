// PLACEHOLDER until the SDL2 display lands: the display never opens, so the
// intro ends with "cannot init ddraw!" and exit code 0.
#include "display/display.h"
#include "display/present.h"

WindowHandle main_window = nullptr;
int32_t display_width = 0;
int32_t display_height = 0;
PixelConverter active_converter = nullptr;
std::atomic<uint32_t> app_active{0};

int display_open(const char*, int32_t width, int32_t height) {
    display_width = width;
    display_height = height;
    return 0;
}

void display_close() {}

intptr_t window_proc(WindowHandle, uint32_t, uintptr_t, intptr_t) { return 0; }

int present_frame(const Pixel*) { return 1; }
