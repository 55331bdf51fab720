/*
 * Runs the intro binary as a separate process for the tests. start_intro forks, and the child
 * applies the environment changes, points standard error at a file and executes the binary,
 * exiting with 127 if that fails. wait_for_exit then polls the returned pid against a deadline,
 * and read_file gives back the stderr file's text.
 */
#include "tests/desktop/intro_process.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <thread>

pid_t start_intro(const std::vector<std::string>& changes, const std::string& stderr_path) {
    const pid_t pid = fork();
    // The parent, and a failed fork's -1, return here; only the child goes on.
    if (pid != 0) return pid;
    for (const std::string& change : changes) {
        const size_t equals = change.find('=');
        if (equals == std::string::npos) {
            unsetenv(change.c_str());
        } else {
            setenv(change.substr(0, equals).c_str(), change.substr(equals + 1).c_str(), 1);
        }
    }
    const int err = open(stderr_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (err >= 0) dup2(err, 2);
    execl(QUORVEL_INTRO_PATH, QUORVEL_INTRO_PATH, static_cast<char*>(nullptr));
    _exit(127);
}

int wait_for_exit(pid_t pid, std::chrono::milliseconds limit) {
    const auto deadline = std::chrono::steady_clock::now() + limit;
    int status = 0;
    while (std::chrono::steady_clock::now() < deadline) {
        if (waitpid(pid, &status, WNOHANG) == pid) {
            // A child ended by SIGSEGV (11) gives 139.
            return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    kill(pid, SIGKILL);
    waitpid(pid, &status, 0);
    return -1;
}

std::string read_file(const std::string& path) {
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}
