// The show under a Wayland compositor, natively (SDL's wayland driver):
// weston's x11 backend runs in a window filling an Xvfb screen of 1024x600,
// so reading that screen back shows weston's output. Started by
// run_under_xvfb.sh with QUORVEL_XVFB_WM=weston, which names the socket.
#include <SDL.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>

#include "display/display.h"
#include "display/display_state.h"
#include "display/present.h"
#include "platform/sdl/display_sdl.h"
#include "runtime/intro.h"
#include "tests/display/display_x11.h"
#include "tests/support/child_process.h"

namespace {

constexpr int32_t output_width = 1024, output_height = 600;
// 640x480 scaled to the output's height: 800x600, 112 columns of border
// either side.
constexpr int32_t shown_width = 800, border = 112;

std::string socket_name() {
    const char* name = std::getenv("QUORVEL_WAYLAND_DISPLAY");
    return name != nullptr ? name : "";
}

std::string stderr_path(const char* what) {
    return std::string(QUORVEL_BINARY_DIR) + "/tests/wayland_live_" + what + ".stderr";
}

uint32_t screen[output_width * output_height];

class Wayland : public ::testing::Test {
protected:
    void SetUp() override {
        if (socket_name().empty()) GTEST_SKIP() << "needs weston (QUORVEL_XVFB_WM=weston)";
        ASSERT_TRUE(x11_connect());
    }
    void TearDown() override { x11_disconnect(); }
    // The intro on weston, its X fallback out of reach of SDL's choice.
    std::vector<std::string> on_weston() const {
        return {"SDL_VIDEODRIVER=wayland", "WAYLAND_DISPLAY=" + socket_name()};
    }
};

// Blocks of solid colour, 160x120 each: scaled, their middles stay solid.
Pixel block_colour(int32_t bx, int32_t by) {
    return (0x203040u + static_cast<uint32_t>(bx) * 0x301000u +
            static_cast<uint32_t>(by) * 0x002A30u) &
           0xFFFFFF;
}

TEST_F(Wayland, TheFrameFillsTheOutputScaledWithBlackBordersInStepWithTheRefresh) {
    setenv("SDL_VIDEODRIVER", "wayland", 1);
    setenv("WAYLAND_DISPLAY", socket_name().c_str(), 1);
    ASSERT_EQ(display_open("Quorvel 2002 invitation", 640, 480), 1);
    ASSERT_STREQ(SDL_GetCurrentVideoDriver(), "wayland");
    // On a compositor the GL driver offers vsync, and holds it: the
    // renderer's context swaps once a refresh. (A compositor shows no torn
    // frame anyway; this is the driver taking the intro's request where it
    // can. SDL's wayland driver does not survive a second start in one
    // process, so this is checked here, on the one display opened.)
    SDL_RendererInfo info{};
    ASSERT_EQ(SDL_GetRendererInfo(main_window->renderer, &info), 0);
    EXPECT_NE(info.flags & SDL_RENDERER_PRESENTVSYNC, 0u) << info.name;
    EXPECT_EQ(SDL_GL_GetSwapInterval(), 1) << info.name;
    static Pixel frame[frame_pixels];
    for (int32_t y = 0; y < 480; ++y) {
        for (int32_t x = 0; x < 640; ++x) frame[y * 640 + x] = block_colour(x / 160, y / 120);
    }
    std::string first;
    int64_t differences = -1;
    const uint64_t deadline = sdl_steady_ns() + 10000000000ull;
    while (differences != 0 && sdl_steady_ns() < deadline) {
        present_frame(frame);
        for (int i = 0; i < 20; ++i) {
            pump_messages();
            SDL_Delay(1);
        }
        ASSERT_TRUE(x11_grab_root(screen, output_width, output_height));
        differences = 0;
        first.clear();
        for (int32_t y = 0; y < output_height; ++y) {
            for (int32_t x = 0; x < output_width; ++x) {
                const int32_t inside = x - border;
                uint32_t expected = 0;
                if (inside >= 0 && inside < shown_width) {
                    // Away from block edges, where filtering blends neighbours.
                    const int32_t in_x = inside % 200, in_y = y % 150;
                    if (in_x < 4 || in_x >= 196 || in_y < 4 || in_y >= 146) continue;
                    expected = block_colour(inside / 200, y / 150);
                } else if (inside >= -2 && inside < shown_width + 2) {
                    continue;  // the frame's own edge blends into the border
                }
                if (screen[y * output_width + x] != expected && differences++ == 0) {
                    char text[96];
                    std::snprintf(text, sizeof text, "at %d,%d shown %06X expected %06X", x, y,
                                  screen[y * output_width + x], expected);
                    first = text;
                }
            }
        }
    }
    EXPECT_EQ(differences, 0) << first;
    display_close();
}

// The fullscreen surface is up when weston's panel, at the top of its
// output, is covered by the black border.
bool show_covers_the_output() {
    if (!x11_grab_root(screen, output_width, output_height)) return false;
    for (const int32_t at : {5 * output_width + 5, 20 * output_width + output_width - 6,
                             (output_height - 3) * output_width + 3}) {
        if (screen[at] != 0) return false;
    }
    return true;
}

TEST_F(Wayland, EscapeEndsTheShowWithZero) {
    std::vector<std::string> changes = on_weston();
    changes.push_back("SDL_AUDIODRIVER=dummy");
    changes.push_back("QUORVEL_NO_DIALOG=1");
    const pid_t pid = start_intro(changes, stderr_path("escape"));
    bool shown = false;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (!shown && std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        shown = show_covers_the_output();
    }
    EXPECT_TRUE(shown) << read_file(stderr_path("escape"));
    // Still running: the end comes from the key.
    int status = 0;
    ASSERT_EQ(waitpid(pid, &status, WNOHANG), 0) << read_file(stderr_path("escape"));
    // Keys typed on the X server reach weston's window once it has the X
    // focus, and weston hands them to the surface with its keyboard focus.
    const uint64_t weston_window = x11_find_viewable_window("Weston Compositor - screen0");
    ASSERT_NE(weston_window, 0u);
    // The focus takes a moment to travel from the X server through weston to
    // the surface, and a key typed before it arrives goes nowhere; weston's
    // shell also gives the keyboard to a surface that is clicked (the show
    // ignores mouse buttons). So: click the show, type the key, and do both
    // again each second until the show ends (or 15 s have passed).
    const std::string click =
        "xdotool mousemove --window " + std::to_string(weston_window) + " 400 300 click 1";
    bool ended = false;
    for (int attempt = 0; attempt < 15 && !ended; ++attempt) {
        x11_focus_window(weston_window);
        ASSERT_EQ(std::system(click.c_str()), 0);
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
        ASSERT_EQ(std::system("xdotool key Escape"), 0);
        for (int waited = 0; waited < 40 && !ended; ++waited) {
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
            ended = waitpid(pid, &status, WNOHANG) == pid;
        }
    }
    if (!ended) {
        kill(pid, SIGKILL);
        waitpid(pid, &status, 0);
    }
    ASSERT_TRUE(ended) << "Escape did not end the show\n" << read_file(stderr_path("escape"));
    EXPECT_TRUE(WIFEXITED(status)) << read_file(stderr_path("escape"));
    EXPECT_EQ(WEXITSTATUS(status), 0) << read_file(stderr_path("escape"));
}

TEST_F(Wayland, AFailedStartUpSaysSoAndDoesNotWaitForADialog) {
    // ALSA with an empty configuration: no sound device, after the display opened.
    const std::string empty_config =
        std::string(QUORVEL_BINARY_DIR) + "/tests/wayland_no_alsa.conf";
    std::FILE* f = std::fopen(empty_config.c_str(), "w");
    ASSERT_NE(f, nullptr);
    std::fclose(f);
    std::vector<std::string> changes = on_weston();
    changes.push_back("SDL_AUDIODRIVER=alsa");
    changes.push_back("ALSA_CONFIG_PATH=" + empty_config);
    changes.push_back("QUORVEL_NO_DIALOG");
    const pid_t pid = start_intro(changes, stderr_path("no_sound"));
    EXPECT_EQ(wait_for_exit(pid, std::chrono::seconds(30)), 0)
        << read_file(stderr_path("no_sound"));
    EXPECT_NE(read_file(stderr_path("no_sound")).find("Error: cannot init fmod!"),
              std::string::npos)
        << read_file(stderr_path("no_sound"));
    std::remove(empty_config.c_str());
}

// This test program started again with QUORVEL_PROBE_SDL_VIDEO=1 only starts
// SDL's video and ends: a fresh process, as the intro is, not one whose video
// an earlier test has started already.
__attribute__((constructor)) void probe_sdl_video_when_asked() {
    const char* probe = std::getenv("QUORVEL_PROBE_SDL_VIDEO");
    if (probe != nullptr && std::string(probe) == "1") {
        _exit(SDL_InitSubSystem(SDL_INIT_VIDEO) == 0 ? 0 : 1);
    }
}

// Whether SDL's video start survives on this compositor.
bool sdl_video_survives(const std::string& socket) {
    const pid_t child = fork();
    if (child == 0) {
        unsetenv("DISPLAY");
        setenv("SDL_VIDEODRIVER", "wayland", 1);
        setenv("WAYLAND_DISPLAY", socket.c_str(), 1);
        setenv("QUORVEL_PROBE_SDL_VIDEO", "1", 1);
        execl("/proc/self/exe", "probe", static_cast<char*>(nullptr));
        _exit(127);
    }
    int status = 0;
    waitpid(child, &status, 0);
    return !WIFSIGNALED(status);
}

// weston's headless backend has an output but no seat, and SDL 2.26 crashes
// starting its video there. The intro must say "cannot init ddraw!" and end
// with 0 instead of crashing with it.
TEST_F(Wayland, ACompositorThatCrashesSdlsVideoGivesCannotInitDdraw) {
    const std::string socket = socket_name() + "-headless";
    const char* runtime_dir = std::getenv("XDG_RUNTIME_DIR");
    ASSERT_NE(runtime_dir, nullptr);
    const std::string socket_path = std::string(runtime_dir) + "/" + socket;
    const pid_t weston = fork();
    if (weston == 0) {
        const std::string argument = "--socket=" + socket;
        execlp("weston", "weston", "--backend=headless-backend.so", argument.c_str(),
               "--idle-time=0", static_cast<char*>(nullptr));
        _exit(127);
    }
    struct stat info {};
    for (int i = 0; i < 300 && stat(socket_path.c_str(), &info) != 0; ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    ASSERT_EQ(stat(socket_path.c_str(), &info), 0) << "weston's headless backend did not start";
    if (sdl_video_survives(socket)) {
        kill(weston, SIGTERM);
        waitpid(weston, nullptr, 0);
        GTEST_SKIP() << "this SDL starts its video on weston's headless backend";
    }
    const pid_t pid =
        start_intro({"DISPLAY", "SDL_VIDEODRIVER=wayland", "WAYLAND_DISPLAY=" + socket,
                     "SDL_AUDIODRIVER=dummy", "QUORVEL_NO_DIALOG"},
                    stderr_path("headless"));
    EXPECT_EQ(wait_for_exit(pid, std::chrono::seconds(30)), 0)
        << read_file(stderr_path("headless"));
    EXPECT_NE(read_file(stderr_path("headless")).find("Error: cannot init ddraw!"),
              std::string::npos)
        << read_file(stderr_path("headless"));
    kill(weston, SIGTERM);
    waitpid(weston, nullptr, 0);
}

}  // namespace
