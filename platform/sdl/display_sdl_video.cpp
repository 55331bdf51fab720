// SDL's video, brought up once per process and kept until the end: the
// screen-saver switch at close and the dialog of a failed start-up still
// need it after the window is gone.
#include <cstdlib>
#include <cstring>
#include <ctime>

#include "platform/sdl/display_sdl.h"

namespace {

bool video_up = false;

bool headless_allowed() {
    const char* allow = std::getenv("QUORVEL_ALLOW_HEADLESS_VIDEO");
    return allow != nullptr && *allow != '\0' && *allow != '0';
}

}  // namespace

bool sdl_video_open() {
    if (video_up) return true;
    // The screen saver is ours to switch (off when the display opens, on at
    // close); SDL would otherwise suspend it as soon as video starts.
    SDL_SetHint(SDL_HINT_VIDEO_ALLOW_SCREENSAVER, "1");
    if (!sdl_video_start_survives()) return false;
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) return false;
    // Without a display SDL quietly settles for a driver that shows nothing
    // and "succeeds"; for a full-screen show that is no display at all.
    const char* driver = SDL_GetCurrentVideoDriver();
    const bool headless = driver == nullptr || std::strcmp(driver, "offscreen") == 0 ||
                          std::strcmp(driver, "dummy") == 0;
    if (headless && !headless_allowed()) {
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
        return false;
    }
    video_up = true;
    return true;
}

uint64_t sdl_steady_ns() {
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return static_cast<uint64_t>(now.tv_sec) * 1000000000u + static_cast<uint64_t>(now.tv_nsec);
}
