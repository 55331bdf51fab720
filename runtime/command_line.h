#pragma once
// The intro's command line: no arguments runs the show full screen; the few
// options a user may give are read here, before anything is opened.
#include <cstdio>

enum class CommandAction {
    run_show,       // start the show (full screen, or in a window)
    print_help,     // usage on standard output, exit 0
    print_version,  // "quorvel <version>" on standard output, exit 0
    bad_usage,      // usage on standard error, exit 2
};

struct CommandLine {
    CommandAction action;
    bool windowed;           // --window: a resizable window instead of full screen
    const char* bad_option;  // the argument that was not understood, for bad_usage
};

// Reads argv[1..argc-1]. --help and --version win over everything after them;
// the first argument that is not an option of ours makes the line bad.
CommandLine parse_command_line(int argc, const char* const* argv);

// The short usage text; the environment switches meant for tests are not in it.
void print_usage(std::FILE* out);

// Exit code of a command line that started no show because it was not understood.
constexpr int bad_usage_exit_code = 2;
