/*
 * Starts a program as a child with changes to its environment and its stderr sent to a file, and
 * waits for it within a time limit; the file also has a whole-file reader and a monotonic
 * nanosecond clock for the tests. start_program forks, and the child applies each change before
 * exec, so the parent's environment stays as it was. wait_for_exit polls the pid that
 * start_program returned.
 */
#include "tests/support/child_process.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <thread>

pid_t start_program(const std::vector<std::string>& argv, const std::vector<std::string>& changes,
                    const std::string& stderr_path) {
    // An empty argv returns -1 before forking, since execvp needs args[0].
    if (argv.empty()) return -1;
    const pid_t pid = fork();
    // The parent returns here with the child's pid, or -1 if fork failed; only the child runs what
    // follows.
    if (pid != 0) return pid;
    // A change of the form NAME=VALUE sets the variable, and a bare NAME unsets it.
    for (const std::string& change : changes) {
        const size_t equals = change.find('=');
        if (equals == std::string::npos) {
            unsetenv(change.c_str());
        } else {
            setenv(change.substr(0, equals).c_str(), change.substr(equals + 1).c_str(), 1);
        }
    }
    const int err = open(stderr_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    // If the file cannot be opened, the child keeps the stderr it inherited.
    if (err >= 0) dup2(err, 2);
    std::vector<char*> args;
    for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    execvp(args[0], args.data());
    // Reached only when execvp fails; 127 is the code a shell gives for a command it cannot run,
    // and _exit skips the atexit handlers and stdio buffers copied from the parent.
    _exit(127);
}

int wait_for_exit(pid_t pid, std::chrono::milliseconds limit) {
    const auto deadline = std::chrono::steady_clock::now() + limit;
    int status = 0;
    while (std::chrono::steady_clock::now() < deadline) {
        if (waitpid(pid, &status, WNOHANG) == pid) {
            // A child ended by a signal gives 128 plus the signal number, as a shell reports it,
            // so SIGKILL gives 137.
            return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    // On timeout the child is killed and reaped so that no zombie is left behind; -1 cannot be
    // confused with an exit code.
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

uint64_t monotonic_ns() {
    timespec t;
    clock_gettime(CLOCK_MONOTONIC, &t);
    return static_cast<uint64_t>(t.tv_sec) * 1000000000u + static_cast<uint64_t>(t.tv_nsec);
}
