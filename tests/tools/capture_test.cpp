// The pieces of the capture program that define its output: the simulated
// clock, the frame hash, and the first frame of the show.
#include <gtest/gtest.h>

#include <cstring>

#include "effects/backdrop.h"
#include "runtime/frame_buffer.h"
#include "runtime/intro.h"
#include "runtime/timeline.h"
#include "tools/capture/capture_core.h"
#include "tools/capture/frame_hash.h"
#include "tools/capture/output_path.h"

namespace {

TEST(ShowClock, FrameToMusicPosition) {
    struct Case {
        int32_t frame, order, row;
    };
    const Case cases[] = {{0, 0, 0},      {2, 0, 0},      {3, 0, 1},      {5, 0, 2},
                          {12, 0, 5},     {153, 0, 63},   {154, 1, 0},    {2458, 16, 0},
                          {3684, 23, 63}, {3685, 23, 63}, {3686, 23, 63}, {3687, 24, 0}};
    for (const Case& c : cases) {
        const ShowPosition p = show_position(c.frame);
        EXPECT_EQ(p.order, c.order) << "frame " << c.frame;
        EXPECT_EQ(p.row, c.row) << "frame " << c.frame;
    }
    EXPECT_EQ(capture_samples_per_frame, 2205);
}

TEST(FrameHash, PublishedFnv1a64Values) {
    struct Case {
        const char* text;
        uint64_t hash;
    };
    const Case cases[] = {{"", 0xcbf29ce484222325ull},
                          {"a", 0xaf63dc4c8601ec8cull},
                          {"foobar", 0x85944171f73967e8ull}};
    for (const Case& c : cases) {
        EXPECT_EQ(fnv1a64(reinterpret_cast<const uint8_t*>(c.text), std::strlen(c.text)), c.hash)
            << c.text;
    }
}

TEST(FrameHash, CoversEveryByteInMemoryOrder) {
    static Pixel frame[frame_pixels];
    std::memset(frame, 0, sizeof frame);
    const uint64_t zero = frame_hash(frame);
    // The same as hashing the bytes one by one, little-endian words.
    static uint8_t bytes[frame_pixels * 4];
    std::memset(bytes, 0, sizeof bytes);
    frame[frame_pixels - 1] = 0x01000000;  // the top byte of the last pixel
    bytes[sizeof bytes - 1] = 1;
    EXPECT_NE(frame_hash(frame), zero);
    EXPECT_EQ(frame_hash(frame), fnv1a64(bytes, sizeof bytes));
    frame[frame_pixels - 1] = 0;
    frame[0] = 0x00000002;
    bytes[sizeof bytes - 1] = 0;
    bytes[0] = 2;
    EXPECT_EQ(frame_hash(frame), fnv1a64(bytes, sizeof bytes));
}

TEST(TemporaryName, KeepsDirectoryAndExtension) {
    const std::string t = temporary_name("out/show.mp4", "x");
    EXPECT_EQ(t.rfind("out/show.quorvel-tmp-", 0), 0u) << t;
    EXPECT_EQ(t.substr(t.size() - 6), "-x.mp4") << t;
    const std::string bare = temporary_name("dir.d/show", "y");
    EXPECT_EQ(bare.rfind("dir.d/show.quorvel-tmp-", 0), 0u) << bare;
    EXPECT_EQ(bare.back(), 'y') << bare;
}

TEST(Capture, StartsAsAtProgramStart) {
    // Dirty state from an earlier run must not leak into a new one.
    scene_started = 0;
    timeline_cursor = timeline + 20;
    quit_requested = 1;
    start_capture();
    EXPECT_EQ(scene_started, -1);
    EXPECT_EQ(timeline_cursor, timeline);
    EXPECT_EQ(quit_requested, 0);
    const CapturedFrame first = capture_frame(0);
    EXPECT_EQ(first.event, 0);
    EXPECT_FALSE(first.last);
    for (int32_t i = 0; i < frame_pixels; ++i) ASSERT_EQ(frame_buffer[i], backdrop_colour) << i;
    // Row 2 arrives with frame 5: the fade-in event starts there.
    for (int32_t k = 1; k < 5; ++k) EXPECT_EQ(capture_frame(k).event, 0);
    EXPECT_EQ(capture_frame(5).event, 1);
}

}  // namespace
