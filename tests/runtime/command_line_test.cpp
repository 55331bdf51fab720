// The intro's command line: what each argument list asks for, and the size of
// the window that --window opens on desktops of different sizes.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "platform/window_mode.h"
#include "runtime/command_line.h"

namespace {

// Puts a program name in front of the test's arguments, since the parser is handed the whole argv
// with the program name at index zero, as main would pass it.
CommandLine parse(std::vector<const char*> args) {
    args.insert(args.begin(), "quorvel");
    return parse_command_line(static_cast<int>(args.size()), args.data());
}

// The table shows that arguments are read in order and the first help, version or unknown one
// settles the action: "--help --bogus" asks for help, "--bogus --help" is bad usage, and a
// "--window" read before it still sets windowed.
TEST(CommandLine, EachArgumentListAsksForItsAction) {
    const struct {
        std::vector<const char*> args;
        CommandAction action;
        bool windowed;
        // Names the argument that made the line bad usage, or stays null when none did.
        const char* bad;
    } cases[] = {
        {{}, CommandAction::run_show, false, nullptr},
        {{"--window"}, CommandAction::run_show, true, nullptr},
        {{"--window", "--window"}, CommandAction::run_show, true, nullptr},
        {{"--help"}, CommandAction::print_help, false, nullptr},
        {{"-h"}, CommandAction::print_help, false, nullptr},
        {{"--version"}, CommandAction::print_version, false, nullptr},
        {{"--window", "--version"}, CommandAction::print_version, true, nullptr},
        {{"--help", "--bogus"}, CommandAction::print_help, false, nullptr},
        {{"--bogus"}, CommandAction::bad_usage, false, "--bogus"},
        {{"--window", "extra"}, CommandAction::bad_usage, true, "extra"},
        {{"--Window"}, CommandAction::bad_usage, false, "--Window"},
        {{"--windowed"}, CommandAction::bad_usage, false, "--windowed"},
        {{"-"}, CommandAction::bad_usage, false, "-"},
        {{""}, CommandAction::bad_usage, false, ""},
        {{"--bogus", "--help"}, CommandAction::bad_usage, false, "--bogus"},
    };
    for (const auto& c : cases) {
        std::string line;
        // Quotes each argument so that an empty one shows up in a failure message as ''.
        for (const char* a : c.args) line += std::string(" '") + a + "'";
        const CommandLine parsed = parse(c.args);
        EXPECT_EQ(parsed.action, c.action) << line;
        EXPECT_EQ(parsed.windowed, c.windowed) << line;
        if (c.bad == nullptr) {
            EXPECT_EQ(parsed.bad_option, nullptr) << line;
        } else {
            // Stops the case here if the pointer is null, because EXPECT_STREQ would otherwise
            // compare against nothing.
            ASSERT_NE(parsed.bad_option, nullptr) << line;
            EXPECT_STREQ(parsed.bad_option, c.bad) << line;
        }
    }
}

TEST(CommandLine, UsageNamesTheOptionsAndNoTestSwitch) {
    // A temporary file rather than fmemopen, which Windows lacks.
    std::FILE* out = std::tmpfile();
    ASSERT_NE(out, nullptr);
    print_usage(out);
    // Moves the read position back to the start, because print_usage leaves it at the end of what
    // it wrote.
    std::rewind(out);
    char text[4096] = {};
    // Reads at most 4,095 bytes, and the string is built from the count actually read.
    const size_t length = std::fread(text, 1, sizeof text - 1, out);
    std::fclose(out);
    const std::string usage(text, length);
    for (const char* option :
         {"--window", "--help", "--version", "SDL_AUDIODRIVER", "SDL_VIDEODRIVER"}) {
        EXPECT_NE(usage.find(option), std::string::npos) << option;
    }
    // Checks that no variable with the program's own prefix appears in the help text.
    EXPECT_EQ(usage.find("QUORVEL_"), std::string::npos) << usage;
}

// In these cases the window doubles to 1280x960 only when the desktop is at least 1280 wide and
// 1024 high; 1279x1080 and 1920x1023 stay 640x480, and a desktop smaller than 640x480 still gets
// 640x480.
TEST(WindowedSize, DoubledOnlyWhereTheDesktopHasRoom) {
    const struct {
        int usable_width, usable_height, width, height;
    } cases[] = {
        {640, 480, 640, 480},    {1024, 768, 640, 480},  {1280, 1024, 1280, 960},
        {1279, 1080, 640, 480},  {1920, 1023, 640, 480}, {1920, 1024, 1280, 960},
        {3840, 2160, 1280, 960}, {320, 200, 640, 480},
    };
    for (const auto& c : cases) {
        int width = 0, height = 0;
        windowed_size(c.usable_width, c.usable_height, &width, &height);
        EXPECT_EQ(width, c.width) << c.usable_width << "x" << c.usable_height;
        EXPECT_EQ(height, c.height) << c.usable_width << "x" << c.usable_height;
    }
}

}  // namespace
