// The real intro under a window manager (openbox, started by
// run_under_xvfb.sh with QUORVEL_XVFB_WM=openbox): another window takes the
// focus for a while and gives it back. While the show is inactive no frame
// reaches the screen and the music plays on; when the focus returns the
// frames come again at their pace, and the run ends with 0.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <string>
#include <thread>

#include "tests/display/display_x11.h"
#include "tests/e2e/intro_run.h"
#include "tests/e2e/show_replay.h"

namespace {

constexpr const char* title = "Quorvel 2002 invitation";
constexpr uint64_t ms = 1000000;

bool under_openbox() {
    const char* wm = std::getenv("QUORVEL_XVFB_WM");
    return wm != nullptr && std::string(wm) == "openbox";
}

// Polls until the focus is on the window, up to two seconds.
bool focus_reaches(uint64_t window) {
    for (int i = 0; i < 100; ++i) {
        if (x11_focused_window() == window) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return false;
}

TEST(IntroUnderWindowManager, FocusTakenAndGivenBackTheShowGoesOnWithTheMusic) {
    if (!under_openbox()) GTEST_SKIP() << "needs QUORVEL_XVFB_WM=openbox";
    ASSERT_TRUE(x11_connect());
    std::atomic<uint64_t> lost_ns{0}, back_ns{0};
    std::atomic<bool> thief_focused{false}, ours_focused{false};
    std::thread user([&] {
        uint64_t ours = 0;
        const uint64_t give_up = monotonic_ns() + 30000 * ms;
        while (ours == 0 && monotonic_ns() < give_up) {
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
            ours = x11_find_viewable_window(title);
        }
        if (ours == 0) return;
        // Let the show run a while, then switch to another window.
        std::this_thread::sleep_for(std::chrono::seconds(5));
        const uint64_t thief = x11_open_window("another program");
        x11_activate(thief);
        thief_focused = focus_reaches(thief);
        lost_ns = monotonic_ns();
        std::this_thread::sleep_for(std::chrono::milliseconds(2500));
        x11_activate(ours);
        ours_focused = focus_reaches(ours);
        back_ns = monotonic_ns();
        x11_close_window(thief);
    });
    IntroRunOptions options;
    options.intro_path = QUORVEL_INTRO_PATH;
    options.name = "window_manager_focus";
    // From the turning sphere on: every frame differs from the one before.
    options.environment.push_back({"QUORVEL_START_ORDER", "2"});
    options.stop_after_s = 14.0;
    options.give_up_after_s = 60.0;
    const IntroRun run = run_intro_process(options);
    user.join();
    x11_disconnect();
    EXPECT_TRUE(run.exited) << read_file(run.stderr_path);
    EXPECT_EQ(run.exit_code, 0) << read_file(run.stderr_path);
    ASSERT_TRUE(thief_focused.load()) << "the other window never got the focus";
    ASSERT_TRUE(ours_focused.load()) << "the focus never came back";

    const Trace trace = read_trace(run.trace_path);
    ASSERT_FALSE(trace.frames.empty());
    // The show takes a moment to hear that it lost the focus.
    const uint64_t quiet_from = lost_ns.load() + 300 * ms, quiet_to = back_ns.load();
    int32_t shown_while_inactive = 0, shown_before = 0, shown_after = 0;
    uint64_t last_before_hash = 0;
    for (const TracedFrame& f : trace.frames) {
        if (f.ns < lost_ns.load()) {
            ++shown_before;
            last_before_hash = f.hash;
        } else if (f.ns >= quiet_from && f.ns < quiet_to) {
            ++shown_while_inactive;
        } else if (f.ns >= back_ns.load() && f.ns < back_ns.load() + 2000 * ms) {
            ++shown_after;
        }
    }
    EXPECT_GT(shown_before, 40);
    EXPECT_EQ(shown_while_inactive, 0);
    // Two seconds at 20 a second, allowing for a loaded machine.
    EXPECT_GE(shown_after, 20);
    // The music went on meanwhile: the sound grew by about the time that passed.
    uint64_t bytes_at_loss = 0, bytes_at_return = 0;
    for (const TracedWrite& w : trace.writes) {
        if (w.ns <= quiet_from) bytes_at_loss = w.bytes_after;
        if (w.ns <= quiet_to) bytes_at_return = w.bytes_after;
    }
    const double heard_s = static_cast<double>(bytes_at_return - bytes_at_loss) / (44100.0 * 4);
    const double passed_s = static_cast<double>(quiet_to - quiet_from) * 1e-9;
    EXPECT_GT(heard_s, 0.7 * passed_s) << heard_s << " s of sound in " << passed_s << " s";
    // And the show did not stand still with it: the first frame after the
    // return is a later one than the last before the loss.
    for (const TracedFrame& f : trace.frames) {
        if (f.ns >= back_ns.load()) {
            EXPECT_NE(f.hash, last_before_hash);
            break;
        }
    }
}

}  // namespace
