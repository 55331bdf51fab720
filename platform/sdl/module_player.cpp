// The real module player: libopenmpt decodes and mixes, SDL2 plays, or the
// system's own sound output where there is one (platform/sound_output.h:
// WASAPI on Windows), whose device clock then places the position clock.
//
// libopenmpt is not thread-safe, so after set-up only the audio callback
// touches the module. Set-up (load, play, free) runs on the caller's thread
// while it holds the device's lock (SDL's audio device lock, or the system
// output's), which the audio thread also holds around every callback, or
// while the device is closed.
#include "platform/module_player.h"

#include <SDL.h>
#include <libopenmpt/libopenmpt.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "platform/audio_position.h"
#include "platform/environment.h"
#include "platform/latest_median.h"
#include "platform/module_player_render.h"
#include "platform/pulse/pulse_stream_tap.h"
#include "platform/pulse/sound_server_queue.h"
#include "platform/sound_output.h"

namespace {

constexpr uint32_t no_position = 0xFFFFFFFFu;
constexpr uint16_t device_buffer_frames = module_player_device_buffer_frames;

// Mixed chunks waiting to be handed over: the device buffer being filled
// plus the lead (see module_player_set_position_lead_ms) must fit, with room
// to spare. 48 chunks are 320 ms at 44.1 kHz.
constexpr uint32_t fifo_chunks = 48;

// Wakes of the audio thread whose sizes give the device's period.
constexpr uint32_t wakes_kept = 15;

struct Player {
    bool subsystem_up = false;
    SDL_AudioDeviceID device = 0;
    // The system's own output, when it plays instead of SDL's audio: its
    // clock's readings place the clock as SDL's PulseAudio stream's timing does.
    const SoundOutputOps* output = nullptr;
    uint32_t frequency = 0;
    uint32_t buffer_frames = 0;  // what the device asks for per callback
    bool silent_driver = false;
    const char* driver = "";
    // Audio thread only: the callbacks of one wake (those that follow the
    // previous one closer than a quarter of a buffer) and the last wakes'
    // sizes, for the period.
    int64_t last_callback_ns = 0;
    uint32_t wake_frames = 0;
    uint32_t wakes[wakes_kept] = {};
    uint32_t wakes_seen = 0;
    // The buffering asked of a sound server, in frames (PULSE_LATENCY_MSEC:
    // ours or the user's); 0 when none was asked.
    uint32_t server_buffering_frames = 0;
    openmpt_module* module = nullptr;
    // Touched by the audio callback only once playing is set.
    bool playing = false;
    bool ended = false;
    // Frames to keep mixed beyond the last buffer handed over, so that the
    // position of the sound heard the lead from now is already logged.
    uint32_t ahead_frames = 0;
    // A ring of mixed chunks, oldest first from fifo_head.
    int16_t fifo[fifo_chunks][2 * audio_chunk_frames];
    uint32_t fifo_frames_in[fifo_chunks] = {};  // frames in each chunk
    uint32_t fifo_head = 0;                     // the chunk being handed over
    uint32_t fifo_count = 0;                    // chunks in the ring
    uint32_t head_read = 0;                     // frames of the head chunk handed over
    uint32_t fifo_frames = 0;                   // frames in the ring not yet handed over
    uint64_t chunks_mixed = 0;                  // whole chunks since play
    int64_t device_frames = 0;                  // frames handed to the device since play
    // SDL's PulseAudio stream, when it was caught: its timing places the
    // clock. The stream's frames written before the first buffer of the song
    // (-1 until that buffer), and the latest answers' epochs (audio thread).
    bool stream_timed = false;
    int64_t stream_frames_before_song = -1;
    LatestMedian stream_epochs = {};
};

Player player;
AudioPositionLog position_log;
// What the device holds beyond the buffer being played out, in frames, and
// how that was learnt: from the sound server's own report of our stream
// (server_answers > 0), else from the audio thread's wakes. Written by the
// audio thread and the server watcher, read by music_play and the report.
std::atomic<int64_t> latency_frames{0};
std::atomic<uint32_t> period_frames{0};
std::atomic<uint32_t> server_answers{0};
// True once the clock runs from SDL's own stream's timing.
std::atomic<bool> stream_timing_used{false};
// The server watcher's last answers, as latencies in frames and as the
// clock's epochs (its thread only).
LatestMedian answered_latency;
LatestMedian answered_epoch;
// How far the position answered runs ahead of the sound being heard.
std::atomic<uint32_t> position_lead_ms{0};

int64_t now_ns() {
    return std::chrono::duration_cast<std::chrono::nanoseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

// Mixes the song's next chunk into the back of the ring. libopenmpt's output
// depends (in its last bit, now and then) on where its reads begin and end,
// so every read is one chunk on the chunk grid whatever the device's buffer
// size, and the sound is the same as module_player_render_song's. The
// position is logged after each chunk. A chunk cut short means the song has
// ended there: its position (libopenmpt already reports order 0, row 0) is not
// logged, so the last row logged stays the position from then on.
void mix_chunk() {
    const uint32_t slot = (player.fifo_head + player.fifo_count) % fifo_chunks;
    const auto frames = static_cast<uint32_t>(openmpt_module_read_interleaved_stereo(
        player.module, static_cast<int32_t>(player.frequency), audio_chunk_frames,
        player.fifo[slot]));
    if (frames < audio_chunk_frames) {
        player.ended = true;
    } else {
        audio_position_log_chunk(&position_log, player.chunks_mixed++,
                                 module_player_position_word(player.module));
    }
    if (frames == 0) return;
    player.fifo_frames_in[slot] = frames;
    ++player.fifo_count;
    player.fifo_frames += frames;
}

// Fills one device buffer from the ring, mixing whenever it runs dry, then
// mixes on until the ring again holds the lead beyond this buffer's end (or
// is full, or the song has ended). Silence after the song's end.
void mix(int16_t* out, uint32_t frames) {
    uint32_t done = 0;
    while (done < frames) {
        if (player.fifo_count == 0) {
            if (player.ended) break;
            mix_chunk();
            continue;
        }
        const uint32_t head = player.fifo_head;
        uint32_t n = player.fifo_frames_in[head] - player.head_read;
        if (n > frames - done) n = frames - done;
        std::memcpy(out + 2 * done, player.fifo[head] + 2 * player.head_read,
                    n * 2 * sizeof(int16_t));
        player.head_read += n;
        player.fifo_frames -= n;
        done += n;
        if (player.head_read == player.fifo_frames_in[head]) {
            player.fifo_head = (head + 1) % fifo_chunks;
            --player.fifo_count;
            player.head_read = 0;
        }
    }
    std::memset(out + 2 * done, 0, (frames - done) * 2 * sizeof(int16_t));
    while (!player.ended && player.fifo_frames < player.ahead_frames &&
           player.fifo_count < fifo_chunks) {
        mix_chunk();
    }
}

uint32_t median_of(const uint32_t* values, uint32_t n) {
    uint32_t sorted[wakes_kept];
    std::copy(values, values + n, sorted);
    std::sort(sorted, sorted + n);
    return sorted[n / 2];
}

// A sound server that plays in periods wakes the audio thread once a period
// and takes a period's worth of buffers at once; the typical wake's size is
// the period. Without a word from the server on its queue, the latency is
// inferred from the period and the buffering asked for
// (audio_position_inferred_latency).
void note_wake(uint32_t frames, int64_t at_ns) {
    const int64_t quarter_buffer_ns = int64_t{player.buffer_frames} * 250000000 / player.frequency;
    if (player.wake_frames > 0 && at_ns - player.last_callback_ns > quarter_buffer_ns) {
        player.wakes[player.wakes_seen++ % wakes_kept] = player.wake_frames;
        player.wake_frames = 0;
        const uint32_t period = median_of(player.wakes, std::min(player.wakes_seen, wakes_kept));
        period_frames.store(period, std::memory_order_relaxed);
        audio_position_set_period(&position_log, period);
        if (server_answers.load(std::memory_order_relaxed) == 0 && !player.silent_driver &&
            !stream_timing_used.load(std::memory_order_relaxed)) {
            const int64_t held = audio_position_inferred_latency(player.server_buffering_frames,
                                                                 period, player.buffer_frames);
            latency_frames.store(held, std::memory_order_relaxed);
            audio_position_set_latency(&position_log, held);
        }
    }
    player.wake_frames += frames;
    player.last_callback_ns = at_ns;
}

// Single answers scatter by up to the server's period (its sink plays in
// periods) plus the wake of whoever asked; answers that agree on a level
// further off than that mean the sound itself moved (latest_median_add).
int64_t answer_jump_frames() {
    const int64_t floor = player.frequency / 200;  // 5 ms
    return std::max<int64_t>(period_frames.load(std::memory_order_relaxed), floor);
}

int64_t answer_jump_ns() {
    return answer_jump_frames() * 1000000000 / std::max<uint32_t>(player.frequency, 1);
}

// A device's word that it was playing the song's frame heard at at_ns, as the
// time the song's first frame was heard: the clock's epoch is the median of
// the last few, so that one answer held up on its way does not move it, and a
// jump of the sound moves it at once.
void place_by_heard(int64_t at_ns, int64_t heard) {
    const int64_t epoch = audio_position_epoch_from_heard(at_ns, heard, player.frequency);
    audio_position_set_epoch(&position_log,
                             latest_median_add(&player.stream_epochs, epoch, answer_jump_ns()));
    // For the report: what the stream held beyond the frame being heard.
    latency_frames.store(player.device_frames - heard, std::memory_order_relaxed);
    stream_timing_used.store(true, std::memory_order_relaxed);
}

// The stream's newest timing, placed as above.
void place_by_stream_timing() {
    PulseStreamTiming timing;
    if (!pulse_stream_tap_take(&timing) || player.stream_frames_before_song < 0) return;
    const uint32_t period = period_frames.load(std::memory_order_relaxed);
    const int64_t unreported = pulse_stream_tap_unreported_frames(period);
    if (period == 0 || unreported < 0) return;
    place_by_heard(timing.at_ns,
                   timing.heard_frame - unreported - player.stream_frames_before_song);
}

// The system output's clock, as the time the song's first frame was heard,
// the same way.
void place_by_output_timing() {
    SoundOutputTiming timing;
    if (!player.output->take_timing(&timing) || player.stream_frames_before_song < 0) return;
    place_by_heard(timing.at_ns, timing.heard_frame - player.stream_frames_before_song);
}

// One device buffer: silence until play, then the song.
void fill(int16_t* out, uint32_t frames) {
    const int64_t started_ns = now_ns();
    note_wake(frames, started_ns);
    if (!player.playing || !player.module) {
        std::memset(out, 0, size_t{frames} * 4);
        return;
    }
    if (player.stream_timed) {
        if (player.device_frames == 0) {
            player.stream_frames_before_song = pulse_stream_tap_frames_written();
        }
        place_by_stream_timing();
    }
    if (player.output) {
        if (player.device_frames == 0) {
            player.stream_frames_before_song = player.output->frames_written();
        }
        place_by_output_timing();
    }
    mix(out, frames);
    audio_position_log_buffer(&position_log, player.device_frames, frames, now_ns());
    player.device_frames += frames;
}

void audio_callback(void*, Uint8* stream, int length) {
    fill(reinterpret_cast<int16_t*>(stream), static_cast<uint32_t>(length) / 4);
}

bool device_open() { return player.device != 0 || player.output != nullptr; }

void lock_device() {
    if (player.output) {
        player.output->lock();
    } else {
        SDL_LockAudioDevice(player.device);
    }
}

void unlock_device() {
    if (player.output) {
        player.output->unlock();
    } else {
        SDL_UnlockAudioDevice(player.device);
    }
}

uint32_t buffer_sequence() { return audio_position_buffer_sequence(&position_log); }

// The server's word on how much of our stream it holds, turned into the
// clock's epoch (and, for the report, the latency); the median of the last
// few answers, so that one slow answer does not move it. An answer that
// straddles a buffer handed over is dropped: it cannot tell which buffers the
// server had.
void on_server_queue(const ServerQueueAnswer& answer) {
    if (answer.asked_sequence != answer.answered_sequence || answer.asked_sequence == 0) return;
    int64_t latency = 0;
    int64_t epoch = 0;
    const int64_t queued = answer.queued_us * player.frequency / 1000000;
    if (!audio_position_latency_from_queue(&position_log, answer.at_ns, queued, &latency) ||
        !audio_position_epoch_from_queue(&position_log, answer.at_ns, queued, &epoch)) {
        return;
    }
    const int64_t median_latency =
        latest_median_add(&answered_latency, latency, answer_jump_frames());
    latency_frames.store(median_latency, std::memory_order_relaxed);
    audio_position_set_latency(&position_log, median_latency);
    audio_position_set_epoch(&position_log,
                             latest_median_add(&answered_epoch, epoch, answer_jump_ns()));
    server_answers.fetch_add(1, std::memory_order_relaxed);
}

bool driver_in_list(const char* list, const char* driver) {
    if (!list) return false;
    const size_t n = std::strlen(driver);
    for (const char* p = list; *p;) {
        const char* end = std::strchr(p, ',');
        const size_t length = end ? static_cast<size_t>(end - p) : std::strlen(p);
        if (length == n && std::strncmp(p, driver, n) == 0) return true;
        if (!end) break;
        p = end + 1;
    }
    return false;
}

// The disk and dummy drivers make no sound: they stand in for a sound device
// only when asked for by name, never as a quiet fallback.
bool driver_is_silent(const char* driver) {
    return std::strcmp(driver, "disk") == 0 || std::strcmp(driver, "dummy") == 0;
}

// A test-only switch: QUORVEL_START_ORDER=n starts playback at order n, row 0,
// so that a run can begin near the end of the show.
int32_t start_order_from_environment() {
    const char* text = std::getenv("QUORVEL_START_ORDER");
    if (!text || !*text) return 0;
    char* end = nullptr;
    const long order = std::strtol(text, &end, 10);
    if (*end != '\0' || order < 0 || order > 0xFFFF) return 0;
    return static_cast<int32_t>(order);
}

uint32_t real_get_version() { return MODULE_PLAYER_VERSION; }

// The clock before any device has spoken: what the device holds is taken to
// be `held` frames until its wakes, its server or its own clock tell better.
void reset_clock(int64_t held) {
    latency_frames.store(held);
    period_frames.store(0);
    server_answers.store(0);
    stream_timing_used.store(false);
    latest_median_reset(&answered_latency);
    latest_median_reset(&answered_epoch);
}

// The system's own output on the default device, where there is one: the
// player's settings first (its thread calls fill at once), then the device.
bool open_system_output(const SoundOutputOps* output, uint32_t frequency) {
    player.frequency = frequency;
    player.buffer_frames = device_buffer_frames;
    player.driver = output->name;
    player.silent_driver = false;
    player.stream_timed = false;
    reset_clock(device_buffer_frames);
    player.output = output;
    if (!output->open(frequency, device_buffer_frames, fill)) {
        player = Player{};
        return false;
    }
    // The output keeps its buffer full: until its clock has answered, the
    // clock counts the buffer as what the device holds.
    output->lock();
    player.server_buffering_frames = output->buffer_frames();
    latency_frames.store(player.server_buffering_frames);
    output->unlock();
    return true;
}

int32_t real_init(int32_t device, uint32_t frequency, uint32_t) {
    if (player.subsystem_up || player.output || frequency == 0 || frequency > 192000) return 0;
    const SoundOutputOps* output = system_sound_output();
    if (output && device == MODULE_PLAYER_DEFAULT_DEVICE && open_system_output(output, frequency)) {
        return 1;
    }
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) return 0;
    player.subsystem_up = true;
    const char* driver = SDL_GetCurrentAudioDriver();
    const char* device_name = nullptr;
    if (device >= 0) device_name = SDL_GetAudioDeviceName(device, 0);
    if (!driver ||
        (driver_is_silent(driver) && !driver_in_list(std::getenv("SDL_AUDIODRIVER"), driver)) ||
        device < -1 || (device >= 0 && !device_name)) {
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        player.subsystem_up = false;
        return 0;
    }
    SDL_AudioSpec wanted{};
    wanted.freq = static_cast<int>(frequency);
    wanted.format = AUDIO_S16SYS;
    wanted.channels = 2;
    wanted.samples = device_buffer_frames;
    wanted.callback = audio_callback;
    SDL_AudioSpec obtained{};
    // libpulse reads PULSE_LATENCY_MSEC when the stream connects, inside the
    // open; the variable is taken away again afterwards.
    const bool pulse = std::strcmp(driver, "pulseaudio") == 0;
    const char* chosen = std::getenv("PULSE_LATENCY_MSEC");
    const bool ask_buffering = pulse && (!chosen || !*chosen);
    if (pulse) {
        const long ms = ask_buffering ? long{module_player_server_buffering_ms}
                                      : std::strtol(chosen, nullptr, 10);
        player.server_buffering_frames =
            ms > 0 && ms < 10000 ? static_cast<uint32_t>(ms * frequency / 1000) : 0;
    }
    if (ask_buffering) {
        char text[16];
        std::snprintf(text, sizeof text, "%u", module_player_server_buffering_ms);
        set_environment_variable("PULSE_LATENCY_MSEC", text);
    }
    // No changes allowed: SDL converts if the device wants another format.
    pulse_stream_tap_forget();
    player.device = SDL_OpenAudioDevice(device_name, 0, &wanted, &obtained, 0);
    if (ask_buffering) unset_environment_variable("PULSE_LATENCY_MSEC");
    if (player.device == 0) {
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        player.subsystem_up = false;
        return 0;
    }
    player.frequency = frequency;
    player.buffer_frames = obtained.samples;
    player.driver = driver;
    // A file writer plays out a buffer from the moment it is handed over; a
    // sound card still holds about one more buffer ahead of the one it plays,
    // until the device's wakes or the server tell better.
    player.silent_driver = driver_is_silent(driver);
    reset_clock(player.silent_driver ? 0 : obtained.samples);
    // SDL's own stream tells best when its frames are heard; where it was not
    // caught (or plays at another rate), the server is asked about it from outside.
    player.stream_timed =
        pulse && pulse_stream_tap_caught() && pulse_stream_tap_rate() == frequency;
    if (pulse && !player.stream_timed)
        server_queue_watch_start(on_server_queue, buffer_sequence, 100);
    // The device runs from now on, silent until play: the server settles on
    // its buffering and the wakes show its period before the song starts.
    SDL_PauseAudioDevice(player.device, 0);
    return 1;
}

int32_t real_music_load(int32_t from_memory, const void* file, uint32_t offset, uint32_t length,
                        uint32_t) {
    if (!device_open() || from_memory != MODULE_PLAYER_FROM_MEMORY || !file || length == 0)
        return 0;
    openmpt_module* module =
        module_player_create(static_cast<const uint8_t*>(file) + offset, length);
    if (!module) return 0;
    lock_device();
    openmpt_module* old = player.module;
    player.module = module;
    player.playing = false;
    unlock_device();
    if (old) openmpt_module_destroy(old);
    return 1;
}

int32_t real_music_play() {
    if (!device_open() || !player.module) return 0;
    lock_device();
    const int32_t start_order = start_order_from_environment();
    openmpt_module_set_position_order_row(player.module, start_order, 0);
    player.playing = true;
    player.ended = false;
    player.fifo_head = 0;
    player.fifo_count = 0;
    player.head_read = 0;
    player.fifo_frames = 0;
    player.chunks_mixed = 0;
    player.device_frames = 0;
    player.stream_frames_before_song = -1;
    latest_median_reset(&player.stream_epochs);
    // The lead's worth of frames, rounded up to whole chunks, at most what the
    // ring holds besides a device buffer and a chunk being mixed.
    {
        const uint64_t lead_frames =
            uint64_t{position_lead_ms.load(std::memory_order_relaxed)} * player.frequency / 1000;
        const uint64_t most = (fifo_chunks - device_buffer_frames / audio_chunk_frames - 2) *
                              uint64_t{audio_chunk_frames};
        player.ahead_frames = static_cast<uint32_t>(lead_frames < most ? lead_frames : most);
    }
    audio_position_reset(&position_log, module_player_position_word(player.module),
                         player.frequency, latency_frames.load(std::memory_order_relaxed));
    audio_position_set_period(&position_log, period_frames.load(std::memory_order_relaxed));
    unlock_device();
    return 1;
}

uint32_t real_music_get_position() {
    if (!player.module) return no_position;
    const int64_t lead_ns = int64_t{position_lead_ms.load(std::memory_order_relaxed)} * 1000000;
    return audio_position_now(&position_log, now_ns(), lead_ns);
}

// QUORVEL_AUDIO_REPORT=1: one line on standard error at the end saying how
// the sound went out and what delay the clock allowed for.
void report_latency() {
    const char* enabled = std::getenv("QUORVEL_AUDIO_REPORT");
    if (!enabled || std::strcmp(enabled, "1") != 0 || !device_open()) return;
    const int64_t latency = latency_frames.load();
    const uint32_t answers = server_answers.load();
    // PipeWire's pulse layer leaves two of its periods out of the stream's
    // timing; the player adds them (a figure measured on PipeWire 0.3.65,
    // not one the server gives), and says so.
    const bool periods_added =
        stream_timing_used.load() && pulse_stream_tap_unreported_frames(period_frames.load()) > 0;
    // An output of the system's own says how close its device came to
    // running dry: what went missing after that is not the player's.
    char held[96] = "";
    const int64_t least_held = player.output ? player.output->least_held_frames() : -1;
    if (least_held >= 0) {
        std::snprintf(held, sizeof held, "; the device held at least %lld frames at every fill",
                      static_cast<long long>(least_held));
    }
    std::fprintf(
        stderr,
        "audio driver %s, buffer %u frames, server buffering asked %u frames, period %u "
        "frames, latency %lld frames (%.1f ms) from %s%s%s\n",
        player.driver, player.buffer_frames, player.server_buffering_frames, period_frames.load(),
        static_cast<long long>(latency), static_cast<double>(latency) * 1000.0 / player.frequency,
        player.silent_driver                         ? "a file writer (none)"
        : player.output && stream_timing_used.load() ? "the device's own clock"
        : stream_timing_used.load()                  ? "the stream's own timing"
        : answers > 0                                ? "the server's queue"
                      : "the buffering asked and the audio thread's wakes",
        periods_added ? ", with two periods PipeWire's pulse layer leaves out added" : "", held);
}

int32_t real_free() {
    if (!player.subsystem_up && !player.output) return 0;
    server_queue_watch_stop();
    // Closing waits for a running callback to return and stops the thread.
    if (player.output) player.output->close();
    if (player.device) SDL_CloseAudioDevice(player.device);
    report_latency();
    if (player.module) openmpt_module_destroy(player.module);
    if (player.subsystem_up) SDL_QuitSubSystem(SDL_INIT_AUDIO);
    player = Player{};
    return 1;
}

}  // namespace

const ModulePlayerOps real_module_player = {real_get_version,        real_init,
                                            real_music_load,         real_music_play,
                                            real_music_get_position, real_free};
const ModulePlayerOps* module_player = &real_module_player;

void module_player_set_position_lead_ms(uint32_t lead_ms) {
    position_lead_ms.store(lead_ms, std::memory_order_relaxed);
}
