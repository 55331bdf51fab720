// The real SDL2 display under Xvfb: what present_frame flips is what the
// screen shows, keys and close requests become quit_requested, focus follows
// app_active. Run through run_under_xvfb.sh on a 640x480 screen.
#include <SDL.h>
#include <gtest/gtest.h>

#include <atomic>
#include <csignal>
#include <cstdlib>
#include <functional>
#include <string>
#include <thread>

#include "display/display.h"
#include "display/display_state.h"
#include "display/present.h"
#include "display_x11.h"
#include "platform/message_box.h"
#include "platform/sdl/display_sdl.h"
#include "runtime/intro.h"

namespace {

Pixel frame[frame_pixels];

// Turns the main loop's pump until the condition holds or two seconds pass.
bool pump_until(const std::function<bool()>& condition) {
    const uint64_t deadline = sdl_steady_ns() + 2000000000ull;
    while (sdl_steady_ns() < deadline) {
        pump_messages();
        if (condition()) return true;
        SDL_Delay(1);
    }
    return false;
}

uint64_t x11_window_of_main() { return x11_window_of(main_window->sdl_window); }

class LiveDisplay : public ::testing::Test {
protected:
    void SetUp() override {
        quit_requested = 0;
        app_active = 0;
        unsetenv("QUORVEL_DISPLAY_FORMAT");
        unsetenv("QUORVEL_DISPLAY_REFUSE_DEPTHS");
        ASSERT_TRUE(x11_connect());
    }
    void TearDown() override {
        display_close();
        x11_disconnect();
        unsetenv("QUORVEL_DISPLAY_FORMAT");
        unsetenv("QUORVEL_DISPLAY_REFUSE_DEPTHS");
    }
    // Opens the display and waits for the activation it brings.
    void open(const char* format) {
        if (format != nullptr) setenv("QUORVEL_DISPLAY_FORMAT", format, 1);
        ASSERT_EQ(display_open("Quorvel 2002 invitation", 640, 480), 1);
        ASSERT_TRUE(pump_until([] { return app_active.load() != 0; }));
    }
};

// The bits of a channel that the layout keeps. How the renderer widens n
// bits back to eight for the screen is its own affair (under Xvfb it is not
// plain bit repetition at 6 bits); what it must never change are the kept
// bits, so both sides are compared narrowed.
uint32_t narrow(uint32_t pixel, int shift, int bits) {
    return ((pixel >> shift) & 0xFF) >> (8 - bits);
}

struct LayoutCase {
    const char* name;
    int red_bits, green_bits, blue_bits;
};

const LayoutCase layout_cases[] = {
    {"xrgb32", 8, 8, 8}, {"xbgr32", 8, 8, 8}, {"rgb24", 8, 8, 8},  {"bgr24", 8, 8, 8},
    {"rgb565", 5, 6, 5}, {"bgr565", 5, 6, 5}, {"rgb555", 5, 5, 5}, {"bgr555", 5, 5, 5},
};

// Pixels of the screen that differ from what the frame shows in the layout.
uint32_t screen[frame_pixels];

int64_t screen_differences(const LayoutCase& layout, std::string* first) {
    if (!x11_grab_root(screen, 640, 480)) return -1;
    int64_t differences = 0;
    for (int32_t y = 0; y < 480; ++y) {
        for (int32_t px = 0; px < 640; ++px) {
            const Pixel p = frame[y * 640 + px];
            const uint32_t shown = screen[y * 640 + px];
            if (narrow(shown, 16, layout.red_bits) != narrow(p, 16, layout.red_bits) ||
                narrow(shown, 8, layout.green_bits) != narrow(p, 8, layout.green_bits) ||
                narrow(shown, 0, layout.blue_bits) != narrow(p, 0, layout.blue_bits)) {
                if (differences == 0 && first != nullptr) {
                    char text[96];
                    snprintf(text, sizeof text, "at %d,%d shown %06X for %06X", px, y, shown,
                             p & 0xFFFFFF);
                    *first = text;
                }
                ++differences;
            }
        }
    }
    return differences;
}

void fill_frame(uint32_t seed) {
    for (int32_t y = 0; y < 480; ++y) {
        for (int32_t px = 0; px < 640; ++px) {
            frame[y * 640 + px] = 0xA5000000u | ((static_cast<uint32_t>(px) * 0x10203u +
                                                  static_cast<uint32_t>(y) * 0x30501u + seed) &
                                                 0xFFFFFF);
        }
    }
}

class LiveLayouts : public LiveDisplay, public ::testing::WithParamInterface<LayoutCase> {};

TEST_P(LiveLayouts, ScreenShowsThePresentedFrame) {
    const LayoutCase& layout = GetParam();
    open(layout.name);
    fill_frame(0x123456);
    ASSERT_EQ(present_frame(frame), 1);
    // The flip reaches the screen at the next pump; the X server may take a
    // moment longer to have the picture in place.
    std::string first;
    int64_t differences = -1;
    for (int attempt = 0; attempt < 100 && differences != 0; ++attempt) {
        pump_messages();
        differences = screen_differences(layout, &first);
        if (differences != 0) SDL_Delay(20);
    }
    EXPECT_EQ(differences, 0) << first;

    // A second frame replaces the first.
    fill_frame(0x654321);
    ASSERT_EQ(present_frame(frame), 1);
    differences = -1;
    for (int attempt = 0; attempt < 100 && differences != 0; ++attempt) {
        pump_messages();
        differences = screen_differences(layout, &first);
        if (differences != 0) SDL_Delay(20);
    }
    EXPECT_EQ(differences, 0) << first;
}

INSTANTIATE_TEST_SUITE_P(Layouts, LiveLayouts, ::testing::ValuesIn(layout_cases),
                         [](const ::testing::TestParamInfo<LayoutCase>& info) {
                             return std::string(info.param.name);
                         });

TEST_F(LiveDisplay, OpensAtTheFirstDepthTheDisplayTakes) {
    struct Case {
        const char* format;
        const char* refused;
        int result;
        PixelConverter converter;
    };
    const Case cases[] = {
        {"rgb24", nullptr, 1, convert_rgb24},  // 32 refused, 24 taken
        {"bgr565", nullptr, 1, convert_bgr565},
        {"xrgb32", "32", 0, nullptr},  // the only depth refused
        {"no-such-layout", nullptr, 0, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.format);
        setenv("QUORVEL_DISPLAY_FORMAT", c.format, 1);
        if (c.refused != nullptr) setenv("QUORVEL_DISPLAY_REFUSE_DEPTHS", c.refused, 1);
        active_converter = nullptr;
        EXPECT_EQ(display_open("Quorvel 2002 invitation", 640, 480), c.result);
        EXPECT_EQ(active_converter, c.converter);
        display_close();
        unsetenv("QUORVEL_DISPLAY_REFUSE_DEPTHS");
    }
}

TEST_F(LiveDisplay, ScreenSaverAndCursorOffWhileOpenScreenSaverOnAfterClose) {
    open(nullptr);
    EXPECT_FALSE(SDL_IsScreenSaverEnabled());
    EXPECT_EQ(SDL_ShowCursor(SDL_QUERY), SDL_DISABLE);
    display_close();
    EXPECT_TRUE(SDL_IsScreenSaverEnabled());
    EXPECT_EQ(main_window, nullptr);
}

TEST_F(LiveDisplay, EscapeFromTheKeyboardRequestsTheQuit) {
    open(nullptr);
    // Another key first: it must not end the show.
    ASSERT_EQ(std::system("xdotool key a"), 0);
    const uint64_t settle = sdl_steady_ns() + 300000000ull;
    while (sdl_steady_ns() < settle) pump_messages();
    EXPECT_EQ(quit_requested, 0);
    ASSERT_EQ(std::system("xdotool key Escape"), 0);
    EXPECT_TRUE(pump_until([] { return quit_requested != 0; }));
}

TEST_F(LiveDisplay, WindowCloseRequestsTheQuitAndKeepsTheWindow) {
    open(nullptr);
    const uint64_t target = x11_window_of_main();
    ASSERT_NE(target, 0u);
    ASSERT_TRUE(x11_send_delete_window(target));
    EXPECT_TRUE(pump_until([] { return quit_requested != 0; }));
    EXPECT_NE(main_window, nullptr);
    EXPECT_NE(SDL_GetWindowFlags(main_window->sdl_window) & SDL_WINDOW_SHOWN, 0u);
}

TEST_F(LiveDisplay, TerminationSignalsEndTheShowLikeACloseRequest) {
    for (const int signal_number : {SIGTERM, SIGINT}) {
        SCOPED_TRACE(signal_number);
        quit_requested = 0;
        open(nullptr);
        std::raise(signal_number);
        EXPECT_TRUE(pump_until([] { return quit_requested != 0; }));
        display_close();
    }
}

TEST_F(LiveDisplay, FocusFollowsAppActiveAndInactiveFramesAreNotShown) {
    open(nullptr);
    fill_frame(0x000000);
    ASSERT_EQ(present_frame(frame), 1);
    pump_messages();
    const uint64_t flips_before = main_window->chain->flips;

    // On a bare server the focus goes to the root; a window manager would
    // hand that straight back, so there another program's window takes it,
    // as a viewer switching windows does.
    const char* wm = std::getenv("QUORVEL_XVFB_WM");
    const bool managed = wm != nullptr && *wm != '\0';
    uint64_t other = 0;
    if (managed) {
        other = x11_open_window("another program");
        ASSERT_NE(other, 0u);
        x11_activate(other);
    } else {
        x11_focus_root();
    }
    ASSERT_TRUE(pump_until([] { return app_active.load() == 0; }));
    EXPECT_EQ(present_frame(frame), 1);
    EXPECT_EQ(main_window->chain->flips, flips_before);

    if (managed) {
        x11_activate(x11_window_of_main());
    } else {
        x11_focus_window(x11_window_of_main());
    }
    EXPECT_TRUE(pump_until([] { return app_active.load() != 0; }));
    if (other != 0) x11_close_window(other);
    EXPECT_EQ(present_frame(frame), 1);
    EXPECT_EQ(main_window->chain->flips, flips_before + 1);
}

// Run by a second test entry on an 800x480 screen: the 640x480 frame keeps
// its aspect, unscaled in the middle, with black borders left and right.
TEST_F(LiveDisplay, WideScreenKeepsTheAspectWithBlackBorders) {
    const char* screen_size = std::getenv("QUORVEL_XVFB_SCREEN");
    if (screen_size == nullptr || std::string(screen_size) != "800x480x24") {
        GTEST_SKIP() << "needs an 800x480x24 screen";
    }
    open(nullptr);
    fill_frame(0x2468AC);
    ASSERT_EQ(present_frame(frame), 1);
    static uint32_t wide[800 * 480];
    int64_t differences = -1;
    std::string first;
    for (int attempt = 0; attempt < 100 && differences != 0; ++attempt) {
        pump_messages();
        ASSERT_TRUE(x11_grab_root(wide, 800, 480));
        differences = 0;
        for (int32_t y = 0; y < 480; ++y) {
            for (int32_t px = 0; px < 800; ++px) {
                const bool inside = px >= 80 && px < 720;
                const uint32_t expected = inside ? frame[y * 640 + px - 80] & 0xFFFFFF : 0;
                if (wide[y * 800 + px] != expected && differences++ == 0) {
                    char text[96];
                    snprintf(text, sizeof text, "at %d,%d shown %06X expected %06X", px, y,
                             wide[y * 800 + px], expected);
                    first = text;
                }
            }
        }
        if (differences != 0) SDL_Delay(20);
    }
    EXPECT_EQ(differences, 0) << first;
}

// A start-up failure after the display opened: the box shows above the
// full-screen window, as its dialog, and answering it lets the program go on.
TEST_F(LiveDisplay, FailureDialogShowsAboveTheWindowAndCanBeAnswered) {
    open(nullptr);
    const uint64_t ours = x11_window_of_main();
    ASSERT_NE(ours, 0u);
    std::atomic<uint64_t> dialog{0};
    std::atomic<bool> above{false};
    std::atomic<uint64_t> owner{0};
    std::atomic<int> answers{0};
    std::thread answerer([&] {
        const uint64_t deadline = sdl_steady_ns() + 20000000000ull;
        while (dialog.load() == 0 && sdl_steady_ns() < deadline) {
            SDL_Delay(50);
            dialog = x11_find_viewable_window("Error");
        }
        if (dialog.load() == 0) {
            // Never leave the test waiting on a box it could not find.
            const uint64_t other = x11_find_other_window(ours);
            if (other != 0) x11_kill_client(other);
            return;
        }
        above = x11_stacked_above(dialog.load(), ours);
        owner = x11_transient_for(dialog.load());
        // The box lives in a child process of its own and may not listen to
        // keys yet when it first shows: answer until it is gone.
        const std::string answer =
            "xdotool key --window " + std::to_string(dialog.load()) + " Return";
        while (x11_find_viewable_window("Error") != 0 && sdl_steady_ns() < deadline) {
            if (std::system(answer.c_str()) == 0) ++answers;

            SDL_Delay(200);
        }
        // Nor on one that would not take the answer.
        if (x11_find_viewable_window("Error") != 0) x11_kill_client(dialog.load());
    });
    unsetenv("QUORVEL_NO_DIALOG");
    show_message_box("cannot init fmod!", "Error");  // returns once answered
    answerer.join();
    EXPECT_NE(dialog.load(), 0u) << "no dialog appeared";
    EXPECT_GT(answers.load(), 0);
    EXPECT_TRUE(above.load());
    EXPECT_EQ(owner.load(), ours);
}

// Presents are asked to wait for the screen's refresh: the renderer is made
// with vsync, so where the driver offers it (a GL driver on a real screen) a
// swap happens in the vertical blank and a viewer on X11 without a
// compositor never sees a torn frame in the clouds or the sphere.
// SDL_RENDER_VSYNC=0 turns it off, for comparison. Xvfb's software GL takes
// the request but keeps a swap interval of 0 (printed here): there every
// present comes up at once, vsync or not, and no frame can tear either.
TEST_F(LiveDisplay, VsyncIsAskedOfTheRendererUnlessTurnedOff) {
    struct Case {
        const char* name;
        const char* vsync_env;  // SDL_RENDER_VSYNC, or null for the intro's own choice
        bool vsync;
    };
    for (const Case c :
         {Case{"the intro's choice", nullptr, true}, Case{"turned off", "0", false}}) {
        SCOPED_TRACE(c.name);
        if (c.vsync_env != nullptr) {
            setenv("SDL_RENDER_VSYNC", c.vsync_env, 1);
        } else {
            unsetenv("SDL_RENDER_VSYNC");
        }
        open(nullptr);
        SDL_RendererInfo info{};
        ASSERT_EQ(SDL_GetRendererInfo(main_window->renderer, &info), 0);
        EXPECT_EQ((info.flags & SDL_RENDERER_PRESENTVSYNC) != 0, c.vsync) << info.name;
        std::printf("%s: renderer %s, vsync asked %s, the GL driver's swap interval %d\n", c.name,
                    info.name, (info.flags & SDL_RENDERER_PRESENTVSYNC) != 0 ? "yes" : "no",
                    SDL_GL_GetSwapInterval());
        fill_frame(0x2002);
        EXPECT_EQ(present_frame(frame), 1);
        pump_messages();
        display_close();
        unsetenv("SDL_RENDER_VSYNC");
    }
}

}  // namespace
