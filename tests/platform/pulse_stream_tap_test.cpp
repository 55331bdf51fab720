#include "platform/pulse/pulse_stream_tap.h"

#include <gtest/gtest.h>

namespace {

// The frame leaving the sink: what the server has read of the stream, less
// what its sink still holds, rounded to the nearest frame.
TEST(PulseStreamTap, TheFrameHeardIsWhatWasReadLessWhatTheSinkHolds) {
    struct Case {
        const char* name;
        int64_t read_bytes;
        int64_t sink_us;
        uint32_t frame_bytes;
        uint32_t rate;
        int64_t heard;
    };
    const Case cases[] = {
        {"nothing_held", 4 * 44100, 0, 4, 44100, 44100},
        {"a_tenth_of_a_second_held", 4 * 44100, 100000, 4, 44100, 44100 - 4410},
        {"rounded_down_under_half_a_frame", 4 * 1000, 11, 4, 44100, 1000},
        {"rounded_up_from_half_a_frame", 4 * 1000, 12, 4, 44100, 999},
        {"held_over_a_second", 4 * 100000, 1500000, 4, 44100, 100000 - 66150},
        {"more_held_than_read", 4 * 100, 100000, 4, 44100, 100 - 4410},
        {"other_frame_size_and_rate", 8 * 48000, 20000, 8, 48000, 48000 - 960},
        {"part_of_a_frame_read", 4 * 10 + 3, 0, 4, 44100, 10},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(pulse_stream_heard_frame(c.read_bytes, c.sink_us, c.frame_bytes, c.rate), c.heard)
            << c.name;
    }
}

// Before any device is opened nothing is caught, and what is written to no
// stream is not counted.
TEST(PulseStreamTap, NothingIsCaughtBeforeAStreamConnects) {
    pulse_stream_tap_forget();
    EXPECT_FALSE(pulse_stream_tap_caught());
    EXPECT_EQ(pulse_stream_tap_rate(), 0u);
    EXPECT_EQ(pulse_stream_tap_frames_written(), 0);
    PulseStreamTiming timing{};
    EXPECT_FALSE(pulse_stream_tap_take(&timing));
    EXPECT_EQ(pulse_stream_tap_unreported_frames(1024), -1);
}

}  // namespace
