// A start-up failure's dialog is on the screen and nobody answers it: SIGTERM
// or SIGINT ends the intro with exit code 0 within moments, and the dialog
// (a child process under X11) goes with it, its window too.
#include <dirent.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "tests/support/child_process.h"
#include "window_x11.h"

namespace {

using namespace std::chrono_literals;

std::string output(const std::string& name) {
    return std::string(QUORVEL_BINARY_DIR) + "/tests/dialog_signal_" + name;
}

// The intro with no sound device to be found (ALSA with an empty
// configuration), so it says "cannot init fmod!" in a dialog and waits.
pid_t start_failing_intro(const std::string& name) {
    const std::string config = output(name + ".alsa.conf");
    std::fclose(std::fopen(config.c_str(), "w"));
    const std::string errors = output(name + ".stderr");
    return start_intro({"SDL_AUDIODRIVER=alsa", "ALSA_CONFIG_PATH=" + config, "QUORVEL_NO_DIALOG"},
                       errors);
}

// Every child of every thread of the process.
std::vector<pid_t> children_of(pid_t pid) {
    std::vector<pid_t> children;
    const std::string tasks = "/proc/" + std::to_string(pid) + "/task";
    DIR* dir = opendir(tasks.c_str());
    if (dir == nullptr) return children;
    while (dirent* entry = readdir(dir)) {
        if (entry->d_name[0] == '.') continue;
        std::istringstream list(read_file(tasks + "/" + entry->d_name + "/children"));
        pid_t child = 0;
        while (list >> child) children.push_back(child);
    }
    closedir(dir);
    return children;
}

// Gone, or a zombie waiting for whoever reaps orphans here.
bool process_gone(pid_t pid) {
    const std::string stat = read_file("/proc/" + std::to_string(pid) + "/stat");
    if (stat.empty()) return true;
    const size_t paren = stat.rfind(')');
    return paren != std::string::npos && paren + 2 < stat.size() && stat[paren + 2] == 'Z';
}

struct SignalCase {
    const char* name;
    int signal;
};

class DialogSignal : public ::testing::TestWithParam<SignalCase> {
protected:
    void SetUp() override { ASSERT_TRUE(window_x11_connect()); }
    void TearDown() override { window_x11_disconnect(); }
};

TEST_P(DialogSignal, EndsTheIntroWithZeroAndTakesTheDialogAlong) {
    const SignalCase& c = GetParam();
    const pid_t pid = start_failing_intro(c.name);
    uint64_t dialog = 0;
    const auto deadline = std::chrono::steady_clock::now() + 30s;
    while (dialog == 0 && std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(50ms);
        dialog = window_x11_find("Error");
    }
    ASSERT_NE(dialog, 0u) << read_file(output(std::string(c.name) + ".stderr"));
    EXPECT_NE(read_file(output(std::string(c.name) + ".stderr")).find("Error: cannot init fmod!"),
              std::string::npos);
    const std::vector<pid_t> children = children_of(pid);
    // Nobody answers: it waits.
    std::this_thread::sleep_for(500ms);
    int status = 0;
    ASSERT_EQ(waitpid(pid, &status, WNOHANG), 0) << "ended before the signal";

    kill(pid, c.signal);
    EXPECT_EQ(wait_for_exit(pid, 5s), 0);
    const auto gone_by = std::chrono::steady_clock::now() + 5s;
    bool all_gone = false;
    while (!all_gone && std::chrono::steady_clock::now() < gone_by) {
        all_gone = window_x11_find("Error") == 0;
        for (const pid_t child : children) all_gone = all_gone && process_gone(child);
        if (!all_gone) std::this_thread::sleep_for(50ms);
    }
    EXPECT_EQ(window_x11_find("Error"), 0u) << "the dialog is still on the screen";
    for (const pid_t child : children) {
        EXPECT_TRUE(process_gone(child)) << "dialog process " << child << " is still running";
        if (!process_gone(child)) kill(child, SIGKILL);
    }
}

INSTANTIATE_TEST_SUITE_P(Signals, DialogSignal,
                         ::testing::Values(SignalCase{"sigterm", SIGTERM},
                                           SignalCase{"sigint", SIGINT}),
                         [](const ::testing::TestParamInfo<SignalCase>& info) {
                             return std::string(info.param.name);
                         });

}  // namespace
