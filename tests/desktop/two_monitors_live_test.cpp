// The show on an X screen that RandR divides into two monitors, side by side
// (what `xrandr --setmonitor` makes of one wide output): it fills the primary
// monitor only, with that monitor's letterbox, and leaves the other alone.
// Run on a 1600x480 screen; the right half is the primary monitor.
#include <SDL.h>
#include <gtest/gtest.h>

#include <string>

#include "display/display.h"
#include "display/display_state.h"
#include "display/present.h"
#include "platform/sdl/display_sdl.h"
#include "runtime/intro.h"
#include "tests/desktop/randr_monitors.h"
#include "tests/display/display_x11.h"

namespace {

constexpr int32_t screen_width = 1600, screen_height = 480;
// The primary monitor is the right one: a show that took the screen's first
// monitor, or the whole screen, lands somewhere else.
constexpr MonitorSpec monitors[] = {
    {"QUORVEL-LEFT", 0, 0, 800, 480, false},
    {"QUORVEL-RIGHT", 800, 0, 800, 480, true},
};

Pixel frame[frame_pixels];
uint32_t screen[screen_width * screen_height];

bool pump_until_active() {
    const uint64_t deadline = sdl_steady_ns() + 2000000000ull;
    while (sdl_steady_ns() < deadline) {
        pump_messages();
        if (app_active.load() != 0) return true;
        SDL_Delay(1);
    }
    return false;
}

TEST(TwoMonitors, TheShowFillsThePrimaryMonitorWithItsLetterbox) {
    const char* size = std::getenv("QUORVEL_XVFB_SCREEN");
    if (size == nullptr || std::string(size) != "1600x480x24")
        GTEST_SKIP() << "needs a 1600x480x24 screen";
    ASSERT_TRUE(x11_connect());
    ASSERT_TRUE(randr_set_monitors(monitors, 2));
    // Something on the other monitor that the show must not cover.
    ASSERT_TRUE(x11_paint_root(0x336699));

    ASSERT_EQ(display_open("Quorvel 2002 invitation", 640, 480), 1);
    ASSERT_TRUE(pump_until_active());
    int32_t x = 0, y = 0, width = 0, height = 0;
    ASSERT_TRUE(x11_window_rect(x11_window_of(main_window->sdl_window), &x, &y, &width, &height));
    EXPECT_EQ(x, 800);
    EXPECT_EQ(y, 0);
    EXPECT_EQ(width, 800);
    EXPECT_EQ(height, 480);

    for (int32_t i = 0; i < frame_pixels; ++i) {
        frame[i] = (static_cast<uint32_t>(i % 640) * 0x10203u +
                    static_cast<uint32_t>(i / 640) * 0x30501u + 0x2468ACu) &
                   0xFFFFFF;
    }
    ASSERT_EQ(present_frame(frame), 1);
    // On the right monitor: 80 black columns, the frame unscaled, 80 black
    // columns; the left monitor keeps what it showed.
    int64_t differences = -1;
    std::string first;
    for (int attempt = 0; attempt < 100 && differences != 0; ++attempt) {
        pump_messages();
        ASSERT_TRUE(x11_grab_root(screen, screen_width, screen_height));
        differences = 0;
        for (int32_t row = 0; row < screen_height; ++row) {
            for (int32_t column = 0; column < screen_width; ++column) {
                uint32_t expected = 0x336699;
                if (column >= 800) {
                    const int32_t inside = column - 800 - 80;
                    expected = inside >= 0 && inside < 640 ? frame[row * 640 + inside] : 0;
                }
                const uint32_t shown = screen[row * screen_width + column];
                if (shown != expected && differences++ == 0) {
                    char text[96];
                    snprintf(text, sizeof text, "at %d,%d shown %06X expected %06X", column, row,
                             shown, expected);
                    first = text;
                }
            }
        }
        if (differences != 0) SDL_Delay(20);
    }
    EXPECT_EQ(differences, 0) << first;
    display_close();
    x11_disconnect();
}

}  // namespace
