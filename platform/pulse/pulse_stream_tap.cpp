#include "platform/pulse/pulse_stream_tap.h"

#include <dlfcn.h>
#include <pulse/pulseaudio.h>
#include <time.h>

#include <atomic>
#include <cstring>

namespace {

// The stream caught, its frame size and rate (set on the thread that opens
// the device, before SDL's audio thread writes to it).
std::atomic<pa_stream*> caught{nullptr};
std::atomic<uint32_t> caught_frame_bytes{0};
std::atomic<uint32_t> caught_rate{0};
// Bytes SDL has written to the caught stream (audio thread).
std::atomic<int64_t> bytes_written{0};
// The timing asked for last (on the thread that writes), and the newest
// answer not yet taken: a sequence lock, odd while being written.
int64_t last_asked_ns = 0;
bool asked_yet = false;
timeval last_stamp{};
std::atomic<uint32_t> answer_sequence{0};
std::atomic<int64_t> answer_at_ns{0};
std::atomic<int64_t> answer_heard_frame{0};
uint32_t answer_taken = 0;
// Which server plays the stream: -1 not known yet, 0 PulseAudio, 1 PipeWire's
// pulse layer (set from SDL's main loop once the server has said).
std::atomic<int> server_is_pipewire{-1};
bool server_asked = false;

// libpulse's own function of that name, the next definition after this one.
template <typename Function>
Function libpulse(const char* name) {
    return reinterpret_cast<Function>(dlsym(RTLD_NEXT, name));
}

int64_t clock_ns(clockid_t id) {
    timespec t;
    clock_gettime(id, &t);
    return int64_t{t.tv_sec} * 1000000000 + t.tv_nsec;
}

void on_server_info(pa_context*, const pa_server_info* info, void*) {
    server_is_pipewire.store(
        info && info->server_name && std::strstr(info->server_name, "PipeWire") ? 1 : 0);
}

// Called as SDL writes to its stream, when the main loop is SDL's to use:
// hands over the stream's newest timing, and asks for fresh timing when the
// last question is old. The answer comes in on SDL's main loop, and the
// next write finds it.
void read_timing(pa_stream* s) {
    const int64_t now_ns = clock_ns(CLOCK_MONOTONIC);
    if (!server_asked) {
        if (pa_operation* op =
                pa_context_get_server_info(pa_stream_get_context(s), on_server_info, nullptr)) {
            pa_operation_unref(op);
        }
        server_asked = true;
    }
    if (!asked_yet || now_ns - last_asked_ns >= pulse_stream_tap_ask_every_ns) {
        if (pa_operation* op = pa_stream_update_timing_info(s, nullptr, nullptr)) {
            pa_operation_unref(op);
        }
        asked_yet = true;
        last_asked_ns = now_ns;
    }
    const pa_timing_info* info = pa_stream_get_timing_info(s);
    if (!info || info->read_index_corrupt || !info->playing) return;
    if (info->timestamp.tv_sec == last_stamp.tv_sec &&
        info->timestamp.tv_usec == last_stamp.tv_usec) {
        return;
    }
    last_stamp = info->timestamp;
    // The stamp is on the wall clock; the player's clock is the monotonic one.
    const int64_t wall_to_monotonic = now_ns - clock_ns(CLOCK_REALTIME);
    const int64_t stamp_ns =
        int64_t{info->timestamp.tv_sec} * 1000000000 + int64_t{info->timestamp.tv_usec} * 1000;
    const uint32_t sequence = answer_sequence.load(std::memory_order_relaxed);
    answer_sequence.store(sequence + 1, std::memory_order_relaxed);
    answer_at_ns.store(stamp_ns + wall_to_monotonic, std::memory_order_release);
    answer_heard_frame.store(
        pulse_stream_heard_frame(info->read_index, static_cast<int64_t>(info->sink_usec),
                                 caught_frame_bytes.load(std::memory_order_relaxed),
                                 caught_rate.load(std::memory_order_relaxed)),
        std::memory_order_release);
    answer_sequence.store(sequence + 2, std::memory_order_release);
}

}  // namespace

extern "C" {

int pa_stream_connect_playback(pa_stream* s, const char* dev, const pa_buffer_attr* attr,
                               pa_stream_flags_t flags, const pa_cvolume* volume,
                               pa_stream* sync_stream) {
    using Connect = int (*)(pa_stream*, const char*, const pa_buffer_attr*, pa_stream_flags_t,
                            const pa_cvolume*, pa_stream*);
    static const auto connect = libpulse<Connect>("pa_stream_connect_playback");
    if (!connect) return -PA_ERR_NOTIMPLEMENTED;
    const int result = connect(s, dev, attr, flags, volume, sync_stream);
    const pa_sample_spec* spec = result == 0 ? pa_stream_get_sample_spec(s) : nullptr;
    if (spec && pa_sample_spec_valid(spec) != 0) {
        caught_frame_bytes.store(static_cast<uint32_t>(pa_frame_size(spec)));
        caught_rate.store(spec->rate);
        bytes_written.store(0);
        caught.store(s);
    }
    return result;
}

int pa_stream_write(pa_stream* p, const void* data, size_t nbytes, pa_free_cb_t free_cb,
                    int64_t offset, pa_seek_mode_t seek) {
    using Write = int (*)(pa_stream*, const void*, size_t, pa_free_cb_t, int64_t, pa_seek_mode_t);
    static const auto write = libpulse<Write>("pa_stream_write");
    if (!write) return -PA_ERR_NOTIMPLEMENTED;
    const int result = write(p, data, nbytes, free_cb, offset, seek);
    // A write that seeks would move the stream's frames against the count.
    if (result == 0 && p == caught.load(std::memory_order_relaxed)) {
        if (offset == 0 && seek == PA_SEEK_RELATIVE) {
            bytes_written.fetch_add(static_cast<int64_t>(nbytes), std::memory_order_relaxed);
            read_timing(p);
        } else {
            caught.store(nullptr);
        }
    }
    return result;
}

int pa_stream_disconnect(pa_stream* s) {
    using Disconnect = int (*)(pa_stream*);
    static const auto disconnect = libpulse<Disconnect>("pa_stream_disconnect");
    if (s == caught.load()) caught.store(nullptr);
    return disconnect ? disconnect(s) : -PA_ERR_NOTIMPLEMENTED;
}

}  // extern "C"

void pulse_stream_tap_forget() {
    caught.store(nullptr);
    caught_rate.store(0);
    bytes_written.store(0);
    asked_yet = false;
    last_stamp = timeval{};
    answer_taken = answer_sequence.load();
    server_is_pipewire.store(-1);
    server_asked = false;
}

int64_t pulse_stream_tap_unreported_frames(uint32_t period_frames) {
    const int pipewire = server_is_pipewire.load(std::memory_order_relaxed);
    if (pipewire < 0) return -1;
    return pipewire ? 2 * int64_t{period_frames} : 0;
}

bool pulse_stream_tap_caught() { return caught.load() != nullptr; }

uint32_t pulse_stream_tap_rate() { return caught.load() ? caught_rate.load() : 0; }

int64_t pulse_stream_tap_frames_written() {
    const uint32_t frame_bytes = caught_frame_bytes.load(std::memory_order_relaxed);
    return frame_bytes ? bytes_written.load(std::memory_order_relaxed) / frame_bytes : 0;
}

int64_t pulse_stream_heard_frame(int64_t read_bytes, int64_t sink_us, uint32_t frame_bytes,
                                 uint32_t rate) {
    const int64_t read_frames = read_bytes / frame_bytes;
    // The sink's delay in frames, rounded to the nearest.
    const int64_t held =
        (sink_us / 1000000) * rate + ((sink_us % 1000000) * rate + 500000) / 1000000;
    return read_frames - held;
}

bool pulse_stream_tap_take(PulseStreamTiming* timing) {
    for (;;) {
        const uint32_t before = answer_sequence.load(std::memory_order_acquire);
        if (before == answer_taken || (before & 1u)) return false;
        timing->at_ns = answer_at_ns.load(std::memory_order_acquire);
        timing->heard_frame = answer_heard_frame.load(std::memory_order_acquire);
        if (answer_sequence.load(std::memory_order_relaxed) == before) {
            answer_taken = before;
            return true;
        }
    }
}
