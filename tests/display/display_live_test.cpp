// The real SDL2 display under Xvfb: what present_frame flips is what the
// screen shows, keys and close requests become quit_requested, focus follows
// app_active. Run through run_under_xvfb.sh on a 640x480 screen.
#include <SDL.h>
#include <gtest/gtest.h>

#include <csignal>
#include <cstdlib>
#include <functional>
#include <string>

#include "display/display.h"
#include "display/display_state.h"
#include "display/present.h"
#include "display_x11.h"
#include "platform/display_sdl.h"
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
        {"xrgb32", "32", 0, nullptr},          // the only depth refused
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

TEST_F(LiveDisplay, EscapeFromTheKeyboardRequestsTheQuit) {
    open(nullptr);
    // Another key first: it must not end the show.
    ASSERT_EQ(std::system("xdotool key a"), 0);
    pump_until([] { return false; });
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

    x11_focus_root();
    ASSERT_TRUE(pump_until([] { return app_active.load() == 0; }));
    EXPECT_EQ(present_frame(frame), 1);
    EXPECT_EQ(main_window->chain->flips, flips_before);

    x11_focus_window(x11_window_of_main());
    EXPECT_TRUE(pump_until([] { return app_active.load() != 0; }));
    EXPECT_EQ(present_frame(frame), 1);
    EXPECT_EQ(main_window->chain->flips, flips_before + 1);
}

}  // namespace
