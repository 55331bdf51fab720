/*
 * Finds, starts and feeds ffmpeg as a child process over a pipe. start_ffmpeg spawns the child
 * with the pipe's read end as its standard input and returns the pid and the write end.
 * feed_ffmpeg writes raw bytes to that end. finish_ffmpeg closes the pipe so ffmpeg sees end of
 * input, then waits for its exit status. stop_ffmpeg sends SIGTERM before doing the same. Signals
 * noted by the interruption handlers cut writes short and get passed on while waiting.
 */
#include "tools/capture/ffmpeg_pipe.h"

#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>

#include "tools/capture/interruption.h"

std::string find_ffmpeg() {
    const char* path = std::getenv("PATH");
    if (path == nullptr) return "";
    const char* start = path;
    for (;;) {
        const char* end = std::strchr(start, ':');
        const size_t length = end ? static_cast<size_t>(end - start) : std::strlen(start);
        // An empty PATH entry means the current directory, as in shell command lookup.
        std::string candidate(length == 0 ? "." : std::string(start, length));
        candidate += "/ffmpeg";
        struct stat info;
        // S_ISREG skips a directory named ffmpeg, and X_OK skips a file that cannot be run.
        if (stat(candidate.c_str(), &info) == 0 && S_ISREG(info.st_mode) &&
            access(candidate.c_str(), X_OK) == 0) {
            return candidate;
        }
        if (end == nullptr) return "";
        start = end + 1;
    }
}

FfmpegProcess start_ffmpeg(const std::string& program, const std::vector<std::string>& arguments) {
    // -1 in both fields marks a child that never started; finish_ffmpeg returns false for it.
    FfmpegProcess process{-1, -1};
    int fds[2];
    if (pipe(fds) != 0) return process;
    std::vector<char*> argv;
    argv.push_back(const_cast<char*>(program.c_str()));
    for (const std::string& a : arguments) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // In the child, the read end becomes stdin and both original pipe ends are closed. No write
    // end then stays open in ffmpeg, which would keep it from ever seeing end of input.
    posix_spawn_file_actions_adddup2(&actions, fds[0], 0);
    posix_spawn_file_actions_addclose(&actions, fds[0]);
    posix_spawn_file_actions_addclose(&actions, fds[1]);
    // ffmpeg starts with the default actions for the signals this program
    // ignores (SIGPIPE) or catches, and with none blocked.
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    sigset_t defaults;
    sigemptyset(&defaults);
    for (const int s : {SIGPIPE, SIGINT, SIGTERM, SIGHUP}) sigaddset(&defaults, s);
    sigset_t none;
    sigemptyset(&none);
    posix_spawnattr_setsigdefault(&attributes, &defaults);
    posix_spawnattr_setsigmask(&attributes, &none);
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETSIGMASK);
    pid_t pid = -1;
    const int result =
        posix_spawn(&pid, program.c_str(), &actions, &attributes, argv.data(), environ);
    posix_spawnattr_destroy(&attributes);
    posix_spawn_file_actions_destroy(&actions);
    // The parent keeps only the write end, so closing it is the end of ffmpeg's input.
    close(fds[0]);
    if (result != 0) {
        close(fds[1]);
        return process;
    }
    process.pid = pid;
    process.input = fds[1];
    return process;
}

bool feed_ffmpeg(const FfmpegProcess& process, const void* bytes, size_t count) {
    const char* at = static_cast<const char*>(bytes);
    while (count > 0) {
        const ssize_t n = write(process.input, at, count);
        if (n < 0) {
            // A write cut short by some other signal is retried. After a noted interruption the
            // write fails, so the caller can stop.
            if (errno == EINTR && interruption() == 0) continue;
            return false;  // EPIPE: ffmpeg stopped reading (SIGPIPE is ignored)
        }
        at += n;
        count -= static_cast<size_t>(n);
    }
    return true;
}

bool finish_ffmpeg(FfmpegProcess& process) {
    if (process.input >= 0) {
        close(process.input);
        process.input = -1;
    }
    if (process.pid < 0) return false;
    int status = 0;
    bool stopped = false;
    while (waitpid(process.pid, &status, 0) < 0) {
        if (errno != EINTR) return false;
        // Interrupted while waiting: ffmpeg may not have had the signal (it
        // goes to the terminal's whole group only on Ctrl-C), so pass it on.
        if (interruption() != 0 && !stopped) {
            // SIGTERM is sent once, and the loop goes on waiting until ffmpeg has really exited.
            kill(process.pid, SIGTERM);
            stopped = true;
        }
    }
    process.pid = -1;
    // Only a normal exit with status 0 succeeds; death by a signal, including the SIGTERM above,
    // is a failure.
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

void stop_ffmpeg(FfmpegProcess& process) {
    if (process.pid >= 0) kill(process.pid, SIGTERM);
    finish_ffmpeg(process);
}
