#pragma once
// An ear whose delay is known by construction. PulseAudio's pipe sink writes
// the sink's sound into a FIFO only as fast as the FIFO is drained, and this
// reader drains it at exactly 44,100 frames a second of the monotonic clock,
// 2 ms at a time, the way a sound card's converter consumes its buffer: a
// frame is heard when it is drained, and nothing else decides it. While the
// FIFO is empty the converter plays silence, and what comes later is heard
// later. The FIFO is four pages (4,096 frames), as small as a card's buffer.
#include <atomic>
#include <cstdint>
#include <string>
#include <thread>
#include <vector>

#include "tests/e2e/monitor_recorder.h"

struct PipeEarStep {
    uint64_t ns;            // when the step drained
    uint64_t data_after;    // frames of sound drained by then
    uint64_t played_after;  // frames the converter played by then (sound and silence)
};

struct PipeEarRecording {
    std::vector<int16_t> samples;  // the sound drained, stereo, interleaved
    std::vector<PipeEarStep> steps;
    uint64_t start_ns = 0;         // the converter's frame 0
    uint64_t underrun_frames = 0;  // silence played while the FIFO was empty, once sound came
    std::string error;             // empty when it ran
    bool real_time = false;        // the reader got its real-time priority
};

struct PipeEar {
    std::thread thread;
    std::atomic<bool> stop{false};
    int fd = -1;
    PipeEarRecording recording;
};

// Makes the FIFO (a fresh one), opens it and sets its size; the pipe sink
// opens it afterwards. Draining starts at once.
void start_pipe_ear(PipeEar* ear, const std::string& fifo_path);
PipeEarRecording stop_pipe_ear(PipeEar* ear);

// When the drained sound's frame was heard (-1 past what was drained).
double pipe_ear_frame_ns(const PipeEarRecording& recording, int64_t frame);

// The drain as reads, one a step, for whatever reads a recording.
std::vector<MonitorRead> pipe_ear_reads(const PipeEarRecording& recording);
