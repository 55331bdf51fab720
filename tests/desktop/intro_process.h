#pragma once
// The intro binary as its own process, for the desktop tests.
#include <sys/types.h>

#include <chrono>
#include <string>
#include <vector>

// Starts the intro with the given environment changes ("NAME=value" sets,
// "NAME" alone removes), its standard error going into the file.
pid_t start_intro(const std::vector<std::string>& changes, const std::string& stderr_path);
// The exit code, 128 + the signal for a process that a signal ended, or -1
// if it has not ended in time (it is then killed).
int wait_for_exit(pid_t pid, std::chrono::milliseconds limit);
std::string read_file(const std::string& path);
