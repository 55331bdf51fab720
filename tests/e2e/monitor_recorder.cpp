/*
 * Records the default sink's monitor through the PulseAudio simple API on its own thread, in reads
 * of monitor_read_frames frames. Each read is stamped with the monotonic time and the frames
 * recorded so far. start waits until the stream has opened or failed, and stop joins the thread
 * before moving the recording out, so only that thread touches the recording in between.
 * monitor_block_frames estimates the sink's block size from reads that arrive together, and
 * monitor_frame_ns uses the reads that follow a lull to bound when a frame was heard.
 */
#include "tests/e2e/monitor_recorder.h"

#include <pthread.h>
#include <pulse/error.h>
#include <pulse/simple.h>
#include <sched.h>

#include <algorithm>
#include <limits>

#include "tests/e2e/intro_run.h"

namespace {

constexpr uint32_t rate = 44100;

// started is set on failure as well as success, so start_monitor_recorder never waits forever.
void record(MonitorRecorder* r, std::string server) {
    // Read as soon as the sink posts, whatever else the machine is doing.
    sched_param priority{};
    priority.sched_priority = sched_get_priority_max(SCHED_FIFO) - 1;
    // If the real-time priority is refused, the thread simply records at its normal priority.
    pthread_setschedparam(pthread_self(), SCHED_FIFO, &priority);
    pa_sample_spec spec{};
    spec.format = PA_SAMPLE_S16LE;
    spec.rate = rate;
    spec.channels = 2;
    pa_buffer_attr attr{};
    attr.maxlength = static_cast<uint32_t>(-1);
    // fragsize is in bytes: 88 frames times 2 channels times 2 bytes gives 352.
    attr.fragsize = monitor_read_frames * 4;
    int error = 0;
    pa_simple* s =
        pa_simple_new(server.c_str(), "quorvel-test", PA_STREAM_RECORD, "@DEFAULT_MONITOR@",
                      "sink monitor", &spec, nullptr, &attr, &error);
    if (!s) {
        r->recording.error = std::string("cannot record the monitor: ") + pa_strerror(error);
        r->started.store(true);
        return;
    }
    r->started.store(true);
    int16_t buffer[2 * monitor_read_frames];
    // stop is checked only between reads, so stopping waits for the read under way.
    while (!r->stop.load()) {
        if (pa_simple_read(s, buffer, sizeof buffer, &error) < 0) {
            r->recording.error = std::string("monitor read failed: ") + pa_strerror(error);
            break;
        }
        const uint64_t at = monotonic_ns();
        r->recording.samples.insert(r->recording.samples.end(), buffer,
                                    buffer + 2 * monitor_read_frames);
        // frames_after counts stereo frames, which is half the number of samples.
        r->recording.reads.push_back({at, r->recording.samples.size() / 2});
    }
    pa_simple_free(s);
}

}  // namespace

void start_monitor_recorder(MonitorRecorder* recorder, const std::string& server) {
    // Room for 200 s of stereo audio, so appending rarely reallocates during a run.
    recorder->recording.samples.reserve(size_t{2} * rate * 200);
    recorder->thread = std::thread(record, recorder, server);
    while (!recorder->started.load()) std::this_thread::yield();
}

MonitorRecording stop_monitor_recorder(MonitorRecorder* recorder) {
    recorder->stop.store(true);
    if (recorder->thread.joinable()) recorder->thread.join();
    MonitorRecording out = std::move(recorder->recording);
    out.block_frames = monitor_block_frames(out.reads);
    return out;
}

int64_t monitor_block_frames(const std::vector<MonitorRead>& reads) {
    // Reads that return within half a millisecond of each other were posted
    // together: one block.
    std::vector<int64_t> blocks;
    int64_t block = 0;
    // Tracing reads 0.1 ms apart at t, t+0.1 and t+0.2 ms, 88 frames each, then a gap: the block
    // grows to 176 and is pushed at the gap. A block starting later includes its first read's
    // frames, while the very first read's frames are not counted. The block still open when the
    // reads end is not pushed.
    for (size_t i = 1; i < reads.size(); ++i) {
        const auto frames = static_cast<int64_t>(reads[i].frames_after - reads[i - 1].frames_after);
        if (reads[i].ns - reads[i - 1].ns < 500000) {
            block += frames;
        } else {
            if (block > 0) blocks.push_back(block);
            block = frames;
        }
    }
    // With fewer than three reads, or no gap ever closing a block, there is no estimate and the
    // result is 0.
    if (blocks.empty()) return 0;
    // For an even count, this takes the upper of the two middle blocks.
    std::nth_element(blocks.begin(),
                     blocks.begin() + static_cast<std::ptrdiff_t>(blocks.size() / 2), blocks.end());
    return blocks[blocks.size() / 2];
}

double monitor_frame_ns(const MonitorRecording& recording, int64_t frame) {
    const auto& reads = recording.reads;
    // A lull between two reads: longer than half a block (a read held up in
    // the middle of a block's delivery is not taken for a new block), and at
    // least half a millisecond.
    const double lull_ns =
        std::max(500000.0, 0.5e9 * static_cast<double>(recording.block_frames) / rate);
    constexpr int64_t window = rate;
    // The search starts at the first read whose frames_after exceeds a second's worth of frames
    // before the frame, clamped at zero.
    auto j = std::upper_bound(reads.begin(), reads.end(),
                              static_cast<uint64_t>(std::max<int64_t>(frame - window, 0)),
                              [](uint64_t f, const MonitorRead& r) { return f < r.frames_after; });
    // Each bound needs the read before it, so the search begins at the second read at the
    // earliest.
    if (j == reads.begin() && j != reads.end()) ++j;
    double best = std::numeric_limits<double>::max();
    for (; j != reads.end(); ++j) {
        const auto before = static_cast<int64_t>((j - 1)->frames_after);
        if (before > frame + window) break;
        if (static_cast<double>(j->ns - (j - 1)->ns) < lull_ns) continue;
        // The bound is the read's time plus the frame's distance past the frames recorded before
        // it, at 44100 Hz. With 44000 frames before and frame 44100, that is the read's time plus
        // about 2.27 ms.
        best = std::min(
            best, static_cast<double>(j->ns) + static_cast<double>(frame - before) / rate * 1e9);
    }
    return best == std::numeric_limits<double>::max() ? -1 : best;
}
