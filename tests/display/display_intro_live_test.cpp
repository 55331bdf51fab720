// The intro binary itself on the real display: every way of ending it ends
// with exit code 0, and without a display it says so and still ends with 0.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "display_x11.h"
#include "tests/support/child_process.h"

namespace {

constexpr const char* title = "Quorvel 2002 invitation";

std::string stderr_path(const char* what) {
    return std::string(QUORVEL_BINARY_DIR) + "/tests/intro_live_" + what + ".stderr";
}

// The sound goes to SDL's dummy device: the machine has no sound card, and
// the show must run its course for the display to be tested.
const std::vector<std::string> running_show = {"SDL_AUDIODRIVER=dummy", "QUORVEL_NO_DIALOG=1"};

// Starts the show and waits for its window to be on the screen.
pid_t start_show(const char* what, uint64_t* window) {
    const pid_t pid = start_intro(running_show, stderr_path(what));
    *window = 0;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (*window == 0 && std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        *window = x11_find_viewable_window(title);
    }
    return pid;
}

class IntroLive : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(x11_connect()); }
    void TearDown() override { x11_disconnect(); }
};

TEST_F(IntroLive, WithoutADisplaySaysCannotInitDdrawAndExitsZero) {
    // No dialog switch here: with no display the box must not wait for anyone.
    const pid_t pid =
        start_intro({"DISPLAY", "WAYLAND_DISPLAY", "QUORVEL_NO_DIALOG"}, stderr_path("no_display"));
    EXPECT_EQ(wait_for_exit(pid, std::chrono::seconds(20)), 0);
    EXPECT_NE(read_file(stderr_path("no_display")).find("Error: cannot init ddraw!"),
              std::string::npos);
}

struct EndCase {
    const char* name;
    std::function<void(pid_t pid, uint64_t window)> end;
};

const EndCase end_cases[] = {
    {"escape", [](pid_t, uint64_t) { ASSERT_EQ(std::system("xdotool key Escape"), 0); }},
    {"window_close", [](pid_t, uint64_t window) { ASSERT_TRUE(x11_send_delete_window(window)); }},
    {"sigterm", [](pid_t pid, uint64_t) { kill(pid, SIGTERM); }},
    {"sigint", [](pid_t pid, uint64_t) { kill(pid, SIGINT); }},
};

class IntroEnds : public IntroLive, public ::testing::WithParamInterface<EndCase> {};

TEST_P(IntroEnds, WithExitCodeZero) {
    const EndCase& c = GetParam();
    uint64_t window = 0;
    const pid_t pid = start_show(c.name, &window);
    ASSERT_NE(window, 0u) << read_file(stderr_path(c.name));
    // Still running a while after it showed: the end comes from us.
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    int status = 0;
    ASSERT_EQ(waitpid(pid, &status, WNOHANG), 0) << read_file(stderr_path(c.name));
    c.end(pid, window);
    EXPECT_EQ(wait_for_exit(pid, std::chrono::seconds(15)), 0) << read_file(stderr_path(c.name));
}

INSTANTIATE_TEST_SUITE_P(Ways, IntroEnds, ::testing::ValuesIn(end_cases),
                         [](const ::testing::TestParamInfo<EndCase>& info) {
                             return std::string(info.param.name);
                         });

}  // namespace
