#include "platform/audio_position.h"

#include <algorithm>

namespace {

constexpr uint64_t word_mask = 0xFFFFFFFFu;

struct BufferClock {
    int64_t first_frame;
    uint32_t frames;
    int64_t handed_ns;
};

// A consistent copy of the last buffer's record (a sequence lock: retry while
// the writer is in the middle of it or has moved on meanwhile). The fields are
// stored with release and loaded with acquire, so a field that shows a newer
// record also shows the sequence that announced it; no fences are needed.
bool read_buffer_clock(const AudioPositionLog* log, BufferClock* clock) {
    for (;;) {
        const uint32_t before = log->buffer_sequence.load(std::memory_order_acquire);
        if (before == 0) return false;  // nothing handed over yet
        if (before & 1u) continue;
        clock->first_frame = log->buffer_first_frame.load(std::memory_order_acquire);
        clock->frames = log->buffer_frames.load(std::memory_order_acquire);
        clock->handed_ns = log->buffer_handed_ns.load(std::memory_order_acquire);
        if (log->buffer_sequence.load(std::memory_order_relaxed) == before) return true;
    }
}

}  // namespace

void audio_position_reset(AudioPositionLog* log, uint32_t start_word, uint32_t frame_rate,
                          int64_t latency_frames) {
    for (std::atomic<uint64_t>& entry : log->entries) entry.store(0, std::memory_order_relaxed);
    log->chunks_logged.store(0, std::memory_order_relaxed);
    log->start_word.store(start_word, std::memory_order_relaxed);
    log->buffer_first_frame.store(0, std::memory_order_relaxed);
    log->buffer_frames.store(0, std::memory_order_relaxed);
    log->buffer_handed_ns.store(0, std::memory_order_relaxed);
    log->latency_frames.store(latency_frames, std::memory_order_relaxed);
    log->frame_rate.store(frame_rate, std::memory_order_relaxed);
    log->period_frames.store(0, std::memory_order_relaxed);
    log->heard_epoch_ns.store(no_heard_epoch, std::memory_order_relaxed);
    log->buffer_sequence.store(0, std::memory_order_release);
}

void audio_position_set_latency(AudioPositionLog* log, int64_t latency_frames) {
    log->latency_frames.store(latency_frames, std::memory_order_relaxed);
}

void audio_position_set_period(AudioPositionLog* log, uint32_t period_frames) {
    log->period_frames.store(period_frames, std::memory_order_relaxed);
}

uint32_t audio_position_buffer_sequence(const AudioPositionLog* log) {
    return log->buffer_sequence.load(std::memory_order_acquire);
}

void audio_position_log_chunk(AudioPositionLog* log, uint64_t chunk, uint32_t word) {
    log->entries[chunk % audio_position_ring_size].store((chunk << 32) | word,
                                                         std::memory_order_release);
    log->chunks_logged.store(chunk + 1, std::memory_order_release);
}

void audio_position_log_buffer(AudioPositionLog* log, int64_t first_frame, uint32_t frames,
                               int64_t handed_ns) {
    const uint32_t sequence = log->buffer_sequence.load(std::memory_order_relaxed);
    log->buffer_sequence.store(sequence + 1, std::memory_order_relaxed);
    log->buffer_first_frame.store(first_frame, std::memory_order_release);
    log->buffer_frames.store(frames, std::memory_order_release);
    log->buffer_handed_ns.store(handed_ns, std::memory_order_release);
    // Skips 0 when wrapping: 0 means "nothing handed over yet".
    log->buffer_sequence.store(sequence + 2 == 0 ? 2 : sequence + 2, std::memory_order_release);
}

namespace {

// Frames in ns nanoseconds at the rate; whole seconds and the rest apart, so
// that a long stall cannot overflow.
int64_t frames_in(int64_t ns, int64_t rate) {
    return ns / 1000000000 * rate + ns % 1000000000 * rate / 1000000000;
}

}  // namespace

namespace {

// A sound server's answer at at_ns against the last buffer: the frames of it
// the server has been sent by then (SDL passes a buffer on only as fast as
// the server asks for more, that is as it plays: what has played since the
// hand-over, at most the buffer) and the frames played since the hand-over
// (negative before it). False before the first buffer.
struct AnswerPlace {
    BufferClock clock;
    int64_t rate;
    int64_t played;
    int64_t sent_of_last;
};

bool place_answer(const AudioPositionLog* log, int64_t at_ns, AnswerPlace* place) {
    if (!read_buffer_clock(log, &place->clock)) return false;
    place->rate = log->frame_rate.load(std::memory_order_relaxed);
    const int64_t since = at_ns - place->clock.handed_ns;
    place->played = since >= 0 ? frames_in(since, place->rate) : -frames_in(-since, place->rate);
    place->sent_of_last = std::clamp<int64_t>(place->played, 0, place->clock.frames);
    return true;
}

}  // namespace

bool audio_position_latency_from_queue(const AudioPositionLog* log, int64_t at_ns,
                                       int64_t queued_frames, int64_t* latency_frames) {
    AnswerPlace place;
    if (!place_answer(log, at_ns, &place)) return false;
    // Heard at at_ns: everything the server has been sent minus what it still
    // holds; the clock puts it at the last buffer's start plus the time since,
    // minus the latency.
    *latency_frames = queued_frames - place.sent_of_last + place.played;
    return true;
}

bool audio_position_epoch_from_queue(const AudioPositionLog* log, int64_t at_ns,
                                     int64_t queued_frames, int64_t* epoch_ns) {
    AnswerPlace place;
    if (!place_answer(log, at_ns, &place)) return false;
    *epoch_ns = audio_position_epoch_from_heard(
        at_ns, place.clock.first_frame + place.sent_of_last - queued_frames, place.rate);
    return true;
}

int64_t audio_position_epoch_from_heard(int64_t at_ns, int64_t heard_frame, int64_t rate) {
    // Rounded so that the clock, asked at at_ns, answers heard_frame itself.
    const int64_t heard_ns =
        heard_frame >= 0
            ? heard_frame / rate * 1000000000 + (heard_frame % rate * 1000000000 + rate - 1) / rate
            : -(-heard_frame / rate * 1000000000 + -heard_frame % rate * 1000000000 / rate);
    return at_ns - heard_ns;
}

bool audio_position_heard_from_device_clock(const DeviceClockReading& reading, int64_t rate,
                                            int64_t* at_ns, int64_t* heard_frame) {
    if (reading.frequency == 0 || rate <= 0) return false;
    const auto frames_per_second = static_cast<uint64_t>(rate);
    // Whole seconds and the rest apart: position x rate would overflow after
    // a few hours at a frequency of 10 MHz.
    *heard_frame = static_cast<int64_t>(reading.position / reading.frequency * frames_per_second +
                                        reading.position % reading.frequency * frames_per_second /
                                            reading.frequency);
    *at_ns = reading.now_ns - (reading.counter_now_100ns - reading.stamp_100ns) * 100;
    return true;
}

int64_t audio_position_counter_to_100ns(int64_t count, int64_t counter_frequency) {
    if (counter_frequency <= 0) return 0;
    return count / counter_frequency * 10000000 +
           count % counter_frequency * 10000000 / counter_frequency;
}

void audio_position_set_epoch(AudioPositionLog* log, int64_t epoch_ns) {
    log->heard_epoch_ns.store(epoch_ns, std::memory_order_relaxed);
}

int64_t audio_position_inferred_latency(uint32_t server_buffering_frames, uint32_t period_frames,
                                        uint32_t buffer_frames) {
    const int64_t period = period_frames;
    if (server_buffering_frames == 0) return 2 * period - buffer_frames;
    return std::max<int64_t>(server_buffering_frames, 2 * period) + period;
}

int64_t audio_position_heard_frame(const AudioPositionLog* log, int64_t now_ns, int64_t lead_ns) {
    BufferClock clock;
    if (!read_buffer_clock(log, &clock)) return -1;
    const int64_t rate = log->frame_rate.load(std::memory_order_relaxed);
    if (lead_ns < 0) lead_ns = 0;
    const int64_t at_ns = now_ns + lead_ns;
    const int64_t elapsed_ns = at_ns > clock.handed_ns ? at_ns - clock.handed_ns : 0;
    int64_t played = frames_in(elapsed_ns, rate);
    const uint32_t period = log->period_frames.load(std::memory_order_relaxed);
    const int64_t most = (period > clock.frames ? period : clock.frames) + frames_in(lead_ns, rate);
    if (played > most) played = most;
    const int64_t epoch = log->heard_epoch_ns.load(std::memory_order_relaxed);
    if (epoch != no_heard_epoch) {
        const int64_t frame =
            at_ns >= epoch ? frames_in(at_ns - epoch, rate) : -frames_in(epoch - at_ns, rate);
        return std::min(frame, clock.first_frame + most);
    }
    return clock.first_frame + played - log->latency_frames.load(std::memory_order_relaxed);
}

uint32_t audio_position_word_at(const AudioPositionLog* log, int64_t frame) {
    for (;;) {
        const uint64_t logged = log->chunks_logged.load(std::memory_order_acquire);
        if (frame < 0 || logged == 0) return log->start_word.load(std::memory_order_relaxed);
        uint64_t chunk = static_cast<uint64_t>(frame) / audio_chunk_frames;
        if (chunk >= logged) chunk = logged - 1;
        const uint64_t entry =
            log->entries[chunk % audio_position_ring_size].load(std::memory_order_acquire);
        if ((entry >> 32) == (chunk & word_mask)) return static_cast<uint32_t>(entry & word_mask);
        // The slot has been reused since (this reader was held up for a whole
        // ring of chunks): the entry is gone, and the newest one is closer to
        // the truth than anything older.
        if (logged > chunk + audio_position_ring_size / 2) {
            frame = static_cast<int64_t>((logged - 1) * audio_chunk_frames);
        }
    }
}

uint32_t audio_position_now(const AudioPositionLog* log, int64_t now_ns, int64_t lead_ns) {
    return audio_position_word_at(log, audio_position_heard_frame(log, now_ns, lead_ns));
}
