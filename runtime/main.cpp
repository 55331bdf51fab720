// The intro's process entry: reads the few options, then goes straight to
// the show. With no arguments it does nothing of its own.
#include <cstdio>

#include "platform/window_mode.h"
#include "runtime/command_line.h"
#include "runtime/intro.h"

int main(int argc, char** argv) {
    const CommandLine line = parse_command_line(argc, argv);
    switch (line.action) {
        case CommandAction::print_help: print_usage(stdout); return 0;
        case CommandAction::print_version: std::printf("quorvel %s\n", QUORVEL_VERSION); return 0;
        case CommandAction::bad_usage:
            std::fprintf(stderr, "quorvel: unknown option '%s'\n", line.bad_option);
            print_usage(stderr);
            return bad_usage_exit_code;
        case CommandAction::run_show: break;
    }
    if (line.windowed) use_windowed_display(true);
    run_intro();
}
