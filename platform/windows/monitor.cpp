// Where on the desktop the show goes: the primary monitor. SDL's windows
// driver reports every monitor as a display of its own, the primary one
// first, so SDL's full screen on display 0 is the primary monitor already.
#include "platform/sdl/display_sdl.h"

bool sdl_show_bounds(SDL_Rect* bounds) {
    *bounds = SDL_Rect{0, 0, 640, 480};
    SDL_GetDisplayBounds(0, bounds);
    return false;
}
