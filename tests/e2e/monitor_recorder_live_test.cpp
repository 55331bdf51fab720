// The arithmetic the sound-server runs hear by: when each frame recorded from
// a sink's monitor was heard, from when the recorder's reads came back. The
// reads are made up here as a sink posting its sound in blocks would return
// them, so the true time of every frame is known.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <ostream>
#include <string>
#include <vector>

#include "tests/e2e/monitor_recorder.h"

namespace {

constexpr double rate = 44100.0;
constexpr double start_ns = 1e9;  // when the first recorded frame was heard

struct Posting {
    const char* name;
    int64_t block_frames;  // the sink posts this many frames at a time...
    double late_ms;        // ...this long after it starts to play them
    // A read held up this long in the middle of every tenth block's
    // delivery, or 0.
    double held_up_ms;
};

void PrintTo(const Posting& p, std::ostream* out) { *out << p.name; }

// The reads a recorder of 88-frame reads sees: a read returns once its last
// frame has been posted, a few microseconds after the read before it.
std::vector<MonitorRead> reads_of(const Posting& p, int64_t frames) {
    std::vector<MonitorRead> reads;
    double last_ns = 0;
    for (int64_t end = monitor_read_frames; end <= frames; end += monitor_read_frames) {
        const int64_t block = (end - 1) / p.block_frames;
        double ns =
            start_ns + static_cast<double>(block * p.block_frames) / rate * 1e9 + p.late_ms * 1e6;
        const int64_t into_block = end - block * p.block_frames;
        if (p.held_up_ms > 0 && block % 10 == 0 && into_block > p.block_frames / 2 &&
            into_block <= p.block_frames / 2 + monitor_read_frames) {
            ns += p.held_up_ms * 1e6;
        }
        ns = std::max(ns, last_ns + 3000);
        reads.push_back({static_cast<uint64_t>(ns), static_cast<uint64_t>(end)});
        last_ns = ns;
    }
    return reads;
}

class HeardFromTheMonitor : public testing::TestWithParam<Posting> {};

// Every frame is placed within a fifth of a millisecond of when it was heard
// (plus how late the sink posts it, which the recorder cannot know), through
// the middle of a ten-second recording.
TEST_P(HeardFromTheMonitor, EachFrameAtItsTime) {
    const Posting& p = GetParam();
    MonitorRecording rec;
    rec.reads = reads_of(p, static_cast<int64_t>(10 * rate));
    rec.block_frames = monitor_block_frames(rec.reads);
    for (int64_t frame = 44100; frame < 9 * 44100; frame += 997) {
        const double truth = start_ns + static_cast<double>(frame) / rate * 1e9 + p.late_ms * 1e6;
        EXPECT_NEAR(monitor_frame_ns(rec, frame), truth, 200000)
            << "frame " << frame << " of blocks of " << p.block_frames << " (the recorder saw "
            << rec.block_frames << ")";
    }
}

const Posting postings[] = {
    // A PulseAudio null sink asked for 2 ms: about one read per block.
    {"pulseaudio_2ms", 88, 0, 0},
    {"pulseaudio_3ms", 132, 0.05, 0},
    // A PipeWire sink posts a whole quantum, which 88-frame reads do not
    // divide: the read across two blocks comes back with the second.
    {"pipewire_1024", 1024, 0, 0},
    {"pipewire_8192", 8192, 0, 0},
    {"pipewire_8192_posted_late", 8192, 0.4, 0},
    // A read held up inside a block's delivery is not a new block.
    {"pipewire_8192_held_up", 8192, 0, 5},
};

INSTANTIATE_TEST_SUITE_P(Sinks, HeardFromTheMonitor, testing::ValuesIn(postings),
                         [](const testing::TestParamInfo<Posting>& info) {
                             return std::string(info.param.name);
                         });

TEST(HeardFromTheMonitorBeyond, AFrameNoReadBoundsIsUnknown) {
    MonitorRecording rec;
    rec.reads = reads_of({"", 1024, 0, 0}, 4 * 44100);
    rec.block_frames = monitor_block_frames(rec.reads);
    EXPECT_EQ(monitor_frame_ns(rec, 100 * 44100), -1);
}

}  // namespace
