#pragma once
// Programs the tests start as a user would (the intro, a window manager),
// waited for with a limit, their output read back; and the one clock the live
// tests stamp what they see with.
#include <sys/types.h>

#include <chrono>
#include <cstdint>
#include <string>
#include <vector>

// Starts argv[0] (found on PATH when it has no slash) with the given
// environment changes ("NAME=value" sets, "NAME" alone removes), its standard
// error going into the file. The process id, or -1.
pid_t start_program(const std::vector<std::string>& argv, const std::vector<std::string>& changes,
                    const std::string& stderr_path);

// The exit code, 128 + the signal for a process that a signal ended, or -1
// if it has not ended in time (it is then killed).
int wait_for_exit(pid_t pid, std::chrono::milliseconds limit);

// A file's whole text ("" when it cannot be read).
std::string read_file(const std::string& path);

// The monotonic clock, in nanoseconds.
uint64_t monotonic_ns();

#ifdef QUORVEL_INTRO_PATH
// The intro of this build, as start_program starts it.
inline pid_t start_intro(const std::vector<std::string>& changes, const std::string& stderr_path) {
    return start_program({QUORVEL_INTRO_PATH}, changes, stderr_path);
}
#endif
