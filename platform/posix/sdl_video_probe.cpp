// Starting SDL's video safely on a POSIX desktop: SDL 2.26 crashes inside
// its Wayland video start on a compositor that offers no seat (weston's
// headless backend does that), so where Wayland may be tried the start is
// tried in a child process first.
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

bool sdl_video_start_survives() { return !wayland_in_reach() || video_start_survives_in_a_child(); }
