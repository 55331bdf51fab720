#pragma once
// Records what reaches a sound server's sink, from the sink's monitor, and
// when: every read is stamped with the monotonic clock, the same clock the
// trace shim stamps the screen with.
#include <atomic>
#include <cstdint>
#include <string>
#include <thread>
#include <vector>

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

// When the recorded frame is heard: a read returns no earlier than its last
// frame was posted to the monitor, and the sink plays at its rate, so the
// earliest any later read allows (within half a second, so the sink's clock
// drift does not enter) puts each block's last frame at the block's arrival.
// A sink plays a block from its arrival on: one block later.
double monitor_frame_ns(const MonitorRecording& recording, int64_t frame);
