// The capture program's command line and its progress lines.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tools/capture/capture_options.h"
#include "tools/capture/progress.h"

namespace {

// Puts a program name in front as argv[0]; the pointers point into words, a copy that lives until
// the call returns.
ParseResult parse(std::vector<std::string> words, CaptureOptions& options) {
    words.insert(words.begin(), "quorvel_capture");
    std::vector<char*> argv;
    for (std::string& w : words) argv.push_back(w.data());
    return parse_capture_options(static_cast<int>(argv.size()), argv.data(), options);
}

TEST(CaptureOptions, GoodLines) {
    struct Case {
        std::vector<std::string> words;
        int32_t width, height, rate;
        bool lossless;
    };
    // Each case is an accepted line with the size, rate and lossless flag it must give, and
    // options that are left out show the defaults of 640x480 at 20.
    const Case cases[] = {
        {{"--hashes"}, 640, 480, 20, false},
        {{"--video", "a.mp4", "--size", "1080p", "--fps", "60"}, 1920, 1080, 60, false},
        {{"--video", "a.mp4", "--size", "2160p", "--fps", "30"}, 3840, 2160, 30, false},
        {{"--png", "d", "--size", "1001x750"}, 1001, 750, 20, false},
        {{"--lossless", "--video", "a.MKV", "--fps", "50", "--size", "1280x960"},
         1280,
         960,
         50,
         true},
        {{"--wav", "a.wav", "--frames", "3:"}, 640, 480, 20, false},
    };
    for (const Case& c : cases) {
        CaptureOptions o;
        // The message names the first word and the word count, so that a failing case can be
        // found.
        ASSERT_EQ(parse(c.words, o), ParseResult::run) << c.words[0] << " " << c.words.size();
        EXPECT_EQ(o.size.width, c.width);
        EXPECT_EQ(o.size.height, c.height);
        EXPECT_EQ(o.rate, c.rate);
        EXPECT_EQ(o.lossless, c.lossless);
    }
    CaptureOptions o;
    // --frames takes first:last, and a missing last, as in 3:, is accepted too.
    ASSERT_EQ(parse({"--hashes", "--frames", "10:20"}, o), ParseResult::run);
    EXPECT_EQ(o.first, 10);
    EXPECT_EQ(o.last, 20);
}

TEST(CaptureOptions, HelpWinsAndBadLinesAreRefused) {
    CaptureOptions o;
    EXPECT_EQ(parse({"--help"}, o), ParseResult::help);
    // -h counts as help even when it follows a valid --hashes.
    EXPECT_EQ(parse({"--hashes", "-h"}, o), ParseResult::help);
    // Each line must be refused: no output, an unknown word, a missing value, a reversed or
    // negative frame range, a malformed or out-of-range size, a rate that is not accepted, or an
    // option that does not suit the output chosen.
    const std::vector<std::vector<std::string>> bad = {
        {},
        {"--bogus"},
        {"--video"},
        {"--hashes", "--frames", "5:4"},
        {"--hashes", "--frames", "-1:4"},
        {"--png", "d", "--size", "1080"},
        {"--png", "d", "--size", "15x480"},
        {"--png", "d", "--size", "640x9000"},
        {"--png", "d", "--size", "640x480x2"},
        {"--video", "a.mp4", "--fps", "25"},
        {"--video", "a.mp4", "--fps", "60x"},
        {"--hashes", "--fps", "60"},                 // a rate for no video
        {"--hashes", "--lossless"},                  // lossless what
        {"--lossless", "--video", "a.mp4"},          // Matroska under another name
        {"--video", "a.mp4", "--size", "1001x750"},  // odd width for yuv420p
    };
    for (const auto& words : bad) {
        // Each line gets fresh options, so nothing left by an earlier parse can let it pass.
        CaptureOptions fresh;
        EXPECT_EQ(parse(words, fresh), ParseResult::bad)
            << (words.empty() ? "(none)" : words.back());
    }
}

TEST(Progress, BarAndPlainLines) {
    // 1200/3685 of 40 cells fills 13; 1200 frames in 12.5 s is 96.0 fps, and the 2485 frames left
    // take about 26 s at that rate.
    EXPECT_EQ(progress_bar_line(1200, 3685, 12.5),
              "[#############...........................] 1200/3685 frames  96.0 fps  0:26 left");
    // 1106/3685 is 30%, and 1106 frames in 11.0 s is 100.5 fps.
    EXPECT_EQ(progress_plain_line(1106, 3685, 11.0),
              "quorvel_capture: 30% 1106/3685 frames, 100.5 fps, 0:26 left");
    // With no time elapsed, the rate shows as 0.0 and the time left as --:--.
    EXPECT_EQ(progress_bar_line(0, 10, 0.0),
              "[........................................] 0/10 frames  0.0 fps  --:-- left");
    EXPECT_EQ(progress_plain_line(3685, 3685, 61.0),
              "quorvel_capture: 100% 3685/3685 frames, 60.4 fps, 0:00 left");
    // One plain line per tenth: the tenths reached as frames go by.
    int32_t lines = 0, reported = 0;
    // Counting each rise in the tenth over frames 1 to 3685 must give exactly ten lines.
    for (int64_t done = 1; done <= 3685; ++done) {
        const int32_t t = progress_tenths(done, 3685);
        if (t > reported) {
            ++lines;
            reported = t;
        }
    }
    EXPECT_EQ(lines, 10);
    // Tenths round down: 368/3685 is just under a tenth and 369/3685 just over.
    EXPECT_EQ(progress_tenths(368, 3685), 0);
    EXPECT_EQ(progress_tenths(369, 3685), 1);
    EXPECT_EQ(progress_tenths(7, 7), 10);
}

}  // namespace
