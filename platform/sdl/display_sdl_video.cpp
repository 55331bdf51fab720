// SDL's video, brought up once per process and kept until the end: the
// screen-saver switch at close and the dialog of a failed start-up still
// need it after the window is gone.
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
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

// Whether SDL may try its Wayland driver: asked for by name, or a
// compositor announced with no X display to prefer.
bool wayland_in_reach() {
    const char* driver = std::getenv("SDL_VIDEODRIVER");
    if (driver != nullptr && *driver != '\0') return std::strstr(driver, "wayland") != nullptr;
    const char* wayland = std::getenv("WAYLAND_DISPLAY");
    return wayland != nullptr && *wayland != '\0';
}

// SDL 2.26 crashes inside its Wayland video start on a compositor that
// offers no seat (weston's headless backend does that). So where Wayland may
// be tried, a child process starts video first: if it dies or fails, so
// would we, and the display is reported missing instead. The child touches
// nothing of ours and ends without running any exit handler.
bool video_start_survives_in_a_child() {
    std::fflush(nullptr);
    const pid_t child = fork();
    if (child < 0) return true;  // no probe possible: try for real
    if (child == 0) _exit(SDL_InitSubSystem(SDL_INIT_VIDEO) == 0 ? 0 : 1);
    // A compositor that never answers must not hold the show up for long.
    constexpr int most_waits = 500;  // 10 ms each
    int status = 0;
    for (int waited = 0;; ++waited) {
        const pid_t done = waitpid(child, &status, WNOHANG);
        if (done == child) break;
        if (done < 0 && errno != EINTR) return false;
        if (waited == most_waits) {
            kill(child, SIGKILL);
            while (waitpid(child, &status, 0) < 0 && errno == EINTR) {
            }
            return false;
        }
        const timespec pause{0, 10000000};
        nanosleep(&pause, nullptr);
    }
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

}  // namespace

bool sdl_video_open() {
    if (video_up) return true;
    // The screen saver is ours to switch (off when the display opens, on at
    // close); SDL would otherwise suspend it as soon as video starts.
    SDL_SetHint(SDL_HINT_VIDEO_ALLOW_SCREENSAVER, "1");
    if (wayland_in_reach() && !video_start_survives_in_a_child()) return false;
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
