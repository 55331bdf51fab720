/*
 * Acts as a paced audio sink for a FIFO: start_pipe_ear makes and opens the FIFO and launches the
 * drain thread, stop_pipe_ear signals and joins it before handing back the recording. Each 2 ms
 * drain step reads as many bytes as the converter is due, counts what was missing as silence, and
 * appends one PipeEarStep. pipe_ear_frame_ns and pipe_ear_reads then work only from those steps
 * and start_ns, after the thread has stopped.
 */
#include "tests/e2e/pipe_ear.h"

#include <fcntl.h>
#include <pthread.h>
#include <sched.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>

#include "tests/support/child_process.h"

namespace {

constexpr uint64_t ear_rate = 44100;
constexpr int fifo_bytes = 4 * 4096;

void drain(PipeEar* ear) {
    sched_param p{};
    // One below the maximum; if the priority is refused, real_time stays false and draining runs
    // at normal priority.
    p.sched_priority = sched_get_priority_max(SCHED_FIFO) - 1;
    ear->recording.real_time = pthread_setschedparam(pthread_self(), SCHED_FIFO, &p) == 0;
    PipeEarRecording& rec = ear->recording;
    rec.start_ns = monotonic_ns();
    uint64_t played = 0, data = 0;
    // A frame split between two reads waits here for its other bytes.
    unsigned char partial[4];
    size_t partial_bytes = 0;
    std::vector<unsigned char> buffer;
    timespec next{};
    clock_gettime(CLOCK_MONOTONIC, &next);
    while (!ear->stop.load(std::memory_order_relaxed)) {
        // Absolute wake-ups keep the 2 ms pace from drifting when a step runs late.
        next.tv_nsec += 2000000;
        if (next.tv_nsec >= 1000000000) {
            next.tv_nsec -= 1000000000;
            ++next.tv_sec;
        }
        clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &next, nullptr);
        const uint64_t now = monotonic_ns();
        // Frames the converter owes since start, minus those already played: after 10 ms, 441 are
        // owed, so with 353 played this step takes 88.
        const uint64_t due = (now - rec.start_ns) * ear_rate / 1000000000 - played;
        // What the converter takes this step: sound while there is some,
        // silence for the rest.
        buffer.resize(due * 4);
        size_t got = partial_bytes;
        std::memcpy(buffer.data(), partial, partial_bytes);
        while (got < buffer.size()) {
            const ssize_t n = read(ear->fd, buffer.data() + got, buffer.size() - got);
            // The descriptor is non-blocking, so an empty FIFO ends the reads and the rest of this
            // step counts as silence.
            if (n <= 0) break;
            got += static_cast<size_t>(n);
        }
        const size_t frames = got / 4;
        // Any 1 to 3 trailing bytes are kept in partial and prepended next step, so samples stays
        // aligned to 4-byte stereo frames.
        partial_bytes = got - frames * 4;
        std::memcpy(partial, buffer.data() + frames * 4, partial_bytes);
        const auto* samples = reinterpret_cast<const int16_t*>(buffer.data());
        rec.samples.insert(rec.samples.end(), samples, samples + 2 * frames);
        // Silence before the first sound is the sink starting, not running dry.
        if (data > 0) rec.underrun_frames += due - frames;
        data += frames;
        played += due;
        rec.steps.push_back({now, data, played});
    }
}

}  // namespace

void start_pipe_ear(PipeEar* ear, const std::string& fifo_path) {
    // Removes any FIFO left at the path so the sink opens a fresh, empty one.
    unlink(fifo_path.c_str());
    if (mkfifo(fifo_path.c_str(), 0600) != 0) {
        ear->recording.error = "mkfifo " + fifo_path + ": " + std::strerror(errno);
        return;
    }
    // Read and write, so that opening does not wait for the sink.
    ear->fd = open(fifo_path.c_str(), O_RDWR | O_NONBLOCK);
    if (ear->fd < 0) {
        ear->recording.error = "open " + fifo_path + ": " + std::strerror(errno);
        return;
    }
    // A refused size is recorded as an error, but draining still starts.
    if (fcntl(ear->fd, F_SETPIPE_SZ, fifo_bytes) < 0) {
        ear->recording.error = std::string("F_SETPIPE_SZ: ") + std::strerror(errno);
    }
    ear->thread = std::thread(drain, ear);
}

PipeEarRecording stop_pipe_ear(PipeEar* ear) {
    ear->stop.store(true);
    if (ear->thread.joinable()) ear->thread.join();
    if (ear->fd >= 0) close(ear->fd);
    ear->fd = -1;
    return ear->recording;
}

double pipe_ear_frame_ns(const PipeEarRecording& rec, int64_t frame) {
    if (frame < 0) return -1;
    const auto f = static_cast<uint64_t>(frame);
    // The step that drained the frame: the first whose sound reaches past it.
    const auto step =
        std::upper_bound(rec.steps.begin(), rec.steps.end(), f,
                         [](uint64_t x, const PipeEarStep& s) { return x < s.data_after; });
    // Frames beyond the last step's data_after were never drained.
    if (step == rec.steps.end()) return -1;
    const uint64_t data_before = step == rec.steps.begin() ? 0 : (step - 1)->data_after;
    const uint64_t played_before = step == rec.steps.begin() ? 0 : (step - 1)->played_after;
    // Example: the previous step ended at data 1000 and played 1200, so frame 1050 is converter
    // frame 1250, heard 1250 / 44100 s, about 28.3 ms, after start_ns.
    const uint64_t converter_frame = played_before + (f - data_before);
    return static_cast<double>(rec.start_ns) +
           static_cast<double>(converter_frame) * 1e9 / static_cast<double>(ear_rate);
}

std::vector<MonitorRead> pipe_ear_reads(const PipeEarRecording& rec) {
    std::vector<MonitorRead> reads;
    reads.reserve(rec.steps.size());
    for (const PipeEarStep& s : rec.steps) reads.push_back({s.ns, s.data_after});
    return reads;
}
