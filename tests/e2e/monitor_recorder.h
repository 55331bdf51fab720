#pragma once
// Records what reaches a sound server's sink, from the sink's monitor, and
// when: every read is stamped with the monotonic clock, the same clock the
// trace shim stamps the screen with.
#include <atomic>
#include <cstdint>
#include <string>
#include <thread>
#include <vector>

// The recorder reads the monitor 2 ms at a time.
constexpr uint32_t monitor_read_frames = 88;

struct MonitorRead {
    uint64_t ns;            // when the read returned
    uint64_t frames_after;  // frames recorded once it had
};

struct MonitorRecording {
    std::vector<int16_t> samples;  // stereo, 44,100 Hz, interleaved
    std::vector<MonitorRead> reads;
    std::string error;  // empty when the recording ran
    // The sink hands its sound to the monitor in blocks (a PipeWire sink, a
    // whole quantum at once): the typical block, in frames, from the reads
    // that come back together.
    int64_t block_frames = 0;
};

struct MonitorRecorder {
    std::thread thread;
    std::atomic<bool> stop{false};
    std::atomic<bool> started{false};
    MonitorRecording recording;
};

// Starts recording the monitor of the server's default sink in small reads.
// server is a PulseAudio server address (PipeWire's pulse layer included).
void start_monitor_recorder(MonitorRecorder* recorder, const std::string& server);
MonitorRecording stop_monitor_recorder(MonitorRecorder* recorder);

// The typical block the sink posts, in frames, from the reads that come back
// together (within half a millisecond).
int64_t monitor_block_frames(const std::vector<MonitorRead>& reads);

// When the recorded frame is heard. The sink posts its sound to the monitor a
// block at a time as it starts to play the block, and plays at its rate. The
// first read back after a lull brings a block that begins no earlier than
// the frames recorded before it, so each such read bounds when any frame is
// heard; the earliest bound of those within a second (so the sink's clock
// drift does not enter) is taken. -1 when no read bounds the frame.
double monitor_frame_ns(const MonitorRecording& recording, int64_t frame);
