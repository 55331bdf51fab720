// The show's "monitor" in a browser page is the canvas: it keeps the frame's
// own size, 640x480, and the page scales it to the window with its 4:3 kept
// and whole pixels (platform/web/index.html), so SDL never scales or smooths it.
#include "platform/sdl/display_sdl.h"

bool sdl_show_bounds(SDL_Rect* bounds) {
    *bounds = SDL_Rect{0, 0, 640, 480};
    return true;
}
