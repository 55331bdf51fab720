/*
 * Turns argv into a CommandLine and prints the usage text; nothing is opened here, so main can act
 * on the result before any show starts.
 */
#include "runtime/command_line.h"

#include <cstring>

// Scans left to right and returns at the first --help, -h, --version or unknown argument, so
// nothing after it is examined; --window may repeat and only sets windowed.
CommandLine parse_command_line(int argc, const char* const* argv) {
    // With no arguments the result stays run_show, full screen, with no bad option.
    CommandLine line{CommandAction::run_show, false, nullptr};
    for (int i = 1; i < argc; ++i) {
        const char* a = argv[i];
        if (std::strcmp(a, "--help") == 0 || std::strcmp(a, "-h") == 0) {
            line.action = CommandAction::print_help;
            return line;
        }
        if (std::strcmp(a, "--version") == 0) {
            line.action = CommandAction::print_version;
            return line;
        }
        if (std::strcmp(a, "--window") == 0) {
            line.windowed = true;
            continue;
        }
        line.action = CommandAction::bad_usage;
        // bad_option points into argv itself rather than a copy.
        line.bad_option = a;
        return line;
    }
    return line;
}

void print_usage(std::FILE* out) {
    std::fputs(
        "usage: quorvel [--window]\n"
        "       quorvel --help | --version\n"
        "\n"
        "The Quorvel 2002 invitation: a three-minute audiovisual intro. It runs\n"
        "full screen and ends by itself, or with Escape or closing the window.\n"
        "\n"
        "  --window    show it in a resizable window instead of full screen\n"
        "  --help      print this text and exit\n"
        "  --version   print the version and exit\n"
        "\n"
        "It needs a display (X11 or Wayland) and a sound device; without them it\n"
        "says so in a dialog and on standard error. SDL_AUDIODRIVER and\n"
        "SDL_VIDEODRIVER choose SDL's sound and video drivers. See quorvel(6).\n",
        out);
}
