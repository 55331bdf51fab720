#pragma once
// Runs the real intro as its own process, as a user would, with SDL's disk
// audio driver standing in for the sound card and, optionally, the trace shim
// watching what reaches the screen and the sound file.
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "tests/support/child_process.h"

struct IntroRunOptions {
    std::string intro_path;
    std::string name;  // names the run's files in the build folder
    std::vector<std::pair<std::string, std::string>> environment;  // added or replaced
    std::vector<std::string> unset;    // variables the intro must not see
    std::vector<std::string> wrapper;  // runs the intro through this command, if any
    bool trace = true;                 // preload the trace shim
    double stop_after_s = 0;           // > 0: send SIGTERM after this long
    double give_up_after_s = 120;      // then SIGKILL, and the run counts as hung
    // A fault mid-run: these processes (none: the intro itself) are stopped
    // with SIGSTOP freeze_at_s after the start and go on with SIGCONT
    // freeze_for_s later (0: no fault); or, where given, these two commands
    // (a shell's) start and end the fault instead.
    double freeze_at_s = 0, freeze_for_s = 0;
    std::vector<int> freeze_pids;
    std::string fault_command, end_fault_command;
};

struct IntroRun {
    bool started = false;
    bool exited = false;  // ended by itself or after SIGTERM, not killed
    int exit_code = -1;
    double wall_s = 0;
    long max_rss_kb = 0;                    // peak resident memory of the process
    uint64_t start_ns = 0, end_ns = 0;      // monotonic clock
    uint64_t frozen_ns = 0, thawed_ns = 0;  // the fault, when there was one
    std::string audio_path, trace_path, stderr_path;
};

IntroRun run_intro_process(const IntroRunOptions& options);

struct TracedFrame {
    uint64_t ns;
    uint64_t hash;
};
struct TracedWrite {
    uint64_t ns;
    uint64_t bytes_after;  // the sound file's length once written
};
struct Trace {
    std::vector<TracedFrame> frames;
    std::vector<TracedWrite> writes;
    // The frames' hashes are of their colours alone (colour_hash): a screen
    // grabbed from the X server has no fourth byte of the frame's pixels.
    bool colour_only = false;
};

Trace read_trace(const std::string& path);
std::vector<int16_t> read_audio(const std::string& path);
