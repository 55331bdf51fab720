// The rule that tells a gap of Wine's own sound layer from a fault, on a
// made-up log of Wine's and made-up gaps.
#include "tests/e2e/wine_underflow.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

constexpr uint64_t ms = 1000000;

// Wine's stamps are CLOCK_MONOTONIC_RAW; here the monotonic clock runs 250 ms
// ahead of it.
constexpr int64_t raw_to_monotonic = 250 * 1000000;

const char* const wine_log =
    "33410.583:0084:fixme:hid:handle_IRP_MN_QUERY_ID Unhandled type 00000005\n"
    "audio driver wasapi (direct), buffer 1024 frames\n"
    "33420.100:00a4:warn:pulse:pulse_underflow_callback 00007F00: Underflow\n"
    "33425.007:00a4:warn:pulse:pulse_underflow_callback 00007F00: Underflow\n"
    // Not an underflow, and not a stamp: neither counts.
    "33426.000:00a4:warn:pulse:pulse_stream_state Stream state changed\n"
    "33427.5:00a4:warn:pulse:pulse_underflow_callback 00007F00: Underflow\n"
    "warn:pulse:pulse_underflow_callback 00007F00: Underflow\n";

TEST(WineUnderflow, ReadsTheUnderflowsFromWinesLogOntoTheMonotonicClock) {
    const std::vector<uint64_t> expected = {33420350 * ms, 33425257 * ms};
    EXPECT_EQ(wine_underflows(wine_log, raw_to_monotonic), expected);
    EXPECT_TRUE(wine_underflows("", raw_to_monotonic).empty());
}

TEST(WineUnderflow, ReadsHowMuchTheDeviceHeldAtTheLeast) {
    EXPECT_EQ(least_held_frames("audio driver wasapi (direct), latency 3969 frames (90.0 ms) "
                                "from the device's own clock; the device held at least 3087 "
                                "frames at every fill"),
              3087);
    EXPECT_EQ(least_held_frames("...; the device held at least 0 frames at every fill"), 0);
    EXPECT_EQ(least_held_frames("audio driver pulseaudio, latency 3969 frames"), -1);
}

struct GapCase {
    const char* what;
    uint64_t gap_ms, length_ms;
    int64_t least_held;
    bool wines;
};

// One underflow logged at 20.000 s.
const std::vector<uint64_t> one_underflow = {20000 * ms};

const GapCase gap_cases[] = {
    {"the gap begins as Wine's stream runs dry", 20000, 5, 3000, true},
    {"Wine's word 240 ms after a short gap ended", 19755, 5, 3000, true},
    {"Wine's word 260 ms after it: a fault", 19735, 5, 3000, false},
    {"Wine's word 240 ms after a 300 ms gap ended", 19460, 300, 3000, true},
    {"but not later still", 19440, 300, 3000, false},
    {"a short gap stamped 40 ms after Wine's word", 20040, 5, 3000, true},
    {"and 60 ms after it: a fault", 20060, 5, 3000, false},
    {"a 100 ms gap stamped 140 ms after Wine's word", 20140, 100, 3000, true},
    {"and 160 ms after it: a fault", 20160, 100, 3000, false},
    {"the intro's own buffer ran dry: the gap is the intro's", 20000, 5, 0, false},
    {"the intro said nothing of its buffer", 20000, 5, -1, false},
};

TEST(WineUnderflow, ExcusesOnlyAGapWineSaysItsStreamRanDryAtWhileTheIntroHadGivenItSound) {
    for (const GapCase& c : gap_cases) {
        EXPECT_EQ(
            gap_from_wine_underflow(one_underflow, c.gap_ms * ms, c.length_ms * ms, c.least_held),
            c.wines)
            << c.what;
    }
    EXPECT_FALSE(gap_from_wine_underflow({}, 20000 * ms, 5 * ms, 3000)) << "no underflow at all";
}

// Wine's trace at the start of a show whose stream PulseAudio played 1.25 s
// late: the stamps are raw, the monotonic clock 250 ms ahead.
const char* const late_start_log =
    "40000.000:0108:trace:pulse:AudioClient_GetService (0000000000373700)\n"
    // A stream's started notice from before the intro started its client
    // (the driver's probe of the server) is not the show's.
    "40000.010:010c:trace:pulse:pulse_started_callback 0x7f00: (Re)started playing\n"
    "40000.100:0108:trace:pulse:AudioClient_Start (0000000000373700)\n"
    "40000.110:0110:trace:pulse:pulse_timer_loop got now: 0, last time: 0\n"
    "40001.350:010c:trace:pulse:pulse_started_callback 0x7f00: (Re)started playing\n"
    "40001.420:010c:warn:pulse:pulse_underflow_callback 0x7f00: Underflow\n"
    "40001.421:010c:trace:pulse:pulse_started_callback 0x7f00: (Re)started playing\n";

TEST(WineUnderflow, ReadsWhenTheIntroStartedWinesStreamAndWhenItFirstPlayed) {
    const WineStreamStart start = wine_stream_start(late_start_log, raw_to_monotonic);
    EXPECT_EQ(start.client_started_ns, 40000350 * ms);
    EXPECT_EQ(start.playing_ns, 40001600 * ms);
    const WineStreamStart never = wine_stream_start(
        "40000.100:0108:trace:pulse:AudioClient_Start (0000000000373700)\n", raw_to_monotonic);
    EXPECT_EQ(never.client_started_ns, 40000350 * ms);
    EXPECT_EQ(never.playing_ns, 0u);
    EXPECT_EQ(wine_stream_start(wine_log, raw_to_monotonic).client_started_ns, 0u);
}

struct StartCase {
    const char* what;
    uint64_t waited_ms;  // from the client's start to the stream's first playing
    int64_t frames_lost, least_held;
    bool wines;
};

const StartCase start_cases[] = {
    {"played 1.25 s late, half a second lost", 1250, 22050, 3000, true},
    {"as much lost as the wait would have played", 1250, 55125, 3000, true},
    {"more lost than the wait could have dropped", 1250, 55126, 3000, false},
    {"played at once, yet the first half second lost", 5, 22050, 3000, false},
    {"the intro's own buffer ran dry", 1250, 22050, 0, false},
    {"nothing lost, nothing to excuse", 1250, 0, 3000, false},
};

TEST(WineUnderflow, ExcusesTheShowsFirstFramesOnlyWhereWinesStreamPlayedThatLate) {
    for (const StartCase& c : start_cases) {
        const WineStreamStart start = {1000 * ms, (1000 + c.waited_ms) * ms};
        EXPECT_EQ(start_lost_to_wine(start, c.frames_lost, 44100.0, c.least_held), c.wines)
            << c.what;
    }
    EXPECT_FALSE(start_lost_to_wine({1000 * ms, 0}, 22050, 44100.0, 3000))
        << "Wine never said its stream played";
    EXPECT_FALSE(start_lost_to_wine({}, 22050, 44100.0, 3000)) << "Wine's trace was off";
}

}  // namespace
