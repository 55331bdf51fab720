// `quorvel --window` on a desktop with a window manager (openbox, started
// here): a window smaller than the screen, the frame scaled into it with its
// aspect kept and black borders when the window's shape differs, the cursor
// visible over it, and Escape ending the show with exit code 0. The screen is
// written to build/tests/window_live_*.png for a person to look at.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

#include "tests/support/child_process.h"
#include "window_x11.h"

namespace {

using namespace std::chrono_literals;

constexpr const char* title = "Quorvel 2002 invitation";

std::string output(const char* name) { return std::string(QUORVEL_BINARY_DIR) + "/tests/" + name; }

bool window_manager_running() {
    return std::system("xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id'") ==
           0;
}

struct Counts {
    int64_t lit = 0;       // pixels that are not black
    int64_t lit_left = 0;  // ... in the left/right/top/bottom border bands
    int64_t lit_right = 0;
    int64_t lit_top = 0;
    int64_t lit_bottom = 0;
};

// Counts the lit pixels of a grab, and those in bands of the given widths.
Counts count(const std::vector<uint32_t>& pixels, int32_t width, int32_t height, int32_t side,
             int32_t top) {
    Counts c;
    for (int32_t y = 0; y < height; ++y) {
        for (int32_t x = 0; x < width; ++x) {
            // The scaler's filtering may leave the darkest greys near an edge.
            if (pixels[y * width + x] == 0) continue;
            ++c.lit;
            if (x < side) ++c.lit_left;
            if (x >= width - side) ++c.lit_right;
            if (y < top) ++c.lit_top;
            if (y >= height - top) ++c.lit_bottom;
        }
    }
    return c;
}

class WindowedLive : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(window_x11_connect());
        wm = start_program({"openbox", "--sm-disable"}, {}, output("window_live_openbox.stderr"));
        const auto deadline = std::chrono::steady_clock::now() + 20s;
        while (!window_manager_running() && std::chrono::steady_clock::now() < deadline) {
            std::this_thread::sleep_for(100ms);
        }
        ASSERT_TRUE(window_manager_running()) << "openbox did not start";
    }
    void TearDown() override {
        if (wm > 0) {
            kill(wm, SIGTERM);
            wait_for_exit(wm, 5s);
        }
        window_x11_disconnect();
    }
    pid_t wm = -1;
};

TEST_F(WindowedLive, FrameScaledInAWindowSmallerThanTheScreenAndEscapeEndsIt) {
    const std::string errors = output("window_live_intro.stderr");
    const pid_t pid = start_program({QUORVEL_INTRO_PATH, "--window"},
                                    {"SDL_AUDIODRIVER=dummy", "QUORVEL_NO_DIALOG=1"}, errors);
    uint64_t window = 0;
    const auto deadline = std::chrono::steady_clock::now() + 30s;
    while (window == 0 && std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(50ms);
        window = window_x11_find(title);
    }
    ASSERT_NE(window, 0u) << "no window";
    std::this_thread::sleep_for(3s);  // the title picture is up by now

    int32_t screen_width = 0, screen_height = 0;
    window_x11_screen_size(&screen_width, &screen_height);
    int32_t x = 0, y = 0, width = 0, height = 0;
    ASSERT_TRUE(window_x11_rect(window, &x, &y, &width, &height));
    EXPECT_EQ(width, 640);
    EXPECT_EQ(height, 480);
    EXPECT_LT(width, screen_width);
    EXPECT_LT(height, screen_height);
    // Inside the screen, as a whole.
    EXPECT_GE(x, 0);
    EXPECT_GE(y, 0);
    EXPECT_LE(x + width, screen_width);
    EXPECT_LE(y + height, screen_height);
    window_x11_write_png(output("window_live_screen.png"),
                         window_x11_grab(0, 0, screen_width, screen_height), screen_width,
                         screen_height);
    // The frame fills a window of its own shape: lit pixels across it.
    const std::vector<uint32_t> natural = window_x11_grab(x, y, width, height);
    const Counts at_natural = count(natural, width, height, 40, 40);
    EXPECT_GT(at_natural.lit, int64_t{width} * height / 4);

    // The cursor is shown over the window.
    const std::string move =
        "xdotool mousemove " + std::to_string(x + width / 2) + " " + std::to_string(y + height / 2);
    ASSERT_EQ(std::system(move.c_str()), 0);
    std::this_thread::sleep_for(300ms);
    EXPECT_TRUE(window_x11_cursor_visible());

    // A wider window: the frame keeps its aspect, centred, with black bands
    // left and right; a taller one: bands above and below; a larger one: the
    // frame enlarged (800x600 in 1000x600), lighting more pixels than a
    // 640x480 frame has.
    const struct {
        int32_t width, height, side, top;  // bands a little narrower than the borders
        int64_t min_lit;
        const char* png;
    } shapes[] = {
        {960, 480, 156, 0, 640 * 480 / 4, "window_live_wide.png"},
        {640, 600, 0, 56, 640 * 480 / 4, "window_live_tall.png"},
        {1000, 600, 96, 0, 640 * 480 + 1, "window_live_large.png"},
    };
    for (const auto& shape : shapes) {
        const std::string resize = "xdotool windowsize " + std::to_string(window) + " " +
                                   std::to_string(shape.width) + " " + std::to_string(shape.height);
        ASSERT_EQ(std::system(resize.c_str()), 0);
        std::this_thread::sleep_for(1s);
        ASSERT_TRUE(window_x11_rect(window, &x, &y, &width, &height));
        ASSERT_EQ(width, shape.width);
        ASSERT_EQ(height, shape.height);
        const std::vector<uint32_t> pixels = window_x11_grab(x, y, width, height);
        window_x11_write_png(output(shape.png), pixels, width, height);
        const Counts c = count(pixels, width, height, shape.side, shape.top);
        EXPECT_GE(c.lit, shape.min_lit) << shape.png;
        if (shape.side > 0) {
            EXPECT_EQ(c.lit_left, 0) << shape.png;
            EXPECT_EQ(c.lit_right, 0) << shape.png;
        }
        if (shape.top > 0) {
            EXPECT_EQ(c.lit_top, 0) << shape.png;
            EXPECT_EQ(c.lit_bottom, 0) << shape.png;
        }
    }

    const std::string escape =
        "xdotool windowactivate --sync " + std::to_string(window) + " key Escape";
    ASSERT_EQ(std::system(escape.c_str()), 0);
    EXPECT_EQ(wait_for_exit(pid, 15s), 0);
}

}  // namespace
