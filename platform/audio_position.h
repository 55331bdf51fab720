#pragma once
// Which order and row is leaving the speaker now, or will be shortly.
//
// The audio thread mixes the song in chunks of audio_chunk_frames and, after
// each chunk, logs the position the song had reached; after each device
// buffer it logs which frames it handed over and when. A position query on
// another thread turns the time into the frame being heard (frames handed
// over minus what the device still holds), or the frame that will be heard a
// given lead later, and answers with the logged position of the chunk that
// frame belongs to: the audio thread mixes chunks ahead of the buffer it
// hands over, so a frame a little in the future has its position logged. Nothing here locks: one
// writer (the audio thread), any number of readers, all through atomics.
#include <atomic>
#include <cstddef>
#include <cstdint>

// A third of a tick at 125 BPM and 44,100 Hz (882 frames): with a module at
// that tempo every tick, and so every row, starts on a chunk boundary, and the
// position logged after a chunk is the one that held for the whole chunk.
constexpr uint32_t audio_chunk_frames = 294;
// About 1.7 s of chunks: far more than any device holds back.
constexpr size_t audio_position_ring_size = 256;

struct AudioPositionLog {
    // Chunk k's entry: (k << 32) | position word after mixing chunk k, which
    // holds the song's frames [k, k + 1) x audio_chunk_frames.
    std::atomic<uint64_t> entries[audio_position_ring_size];
    std::atomic<uint64_t> chunks_logged;
    // The position before the first chunk (where playback was started).
    std::atomic<uint32_t> start_word;

    // The last device buffer: frames [first_frame, first_frame + frames)
    // handed over at handed_ns. Odd sequence = being written.
    std::atomic<uint32_t> buffer_sequence;
    std::atomic<int64_t> buffer_first_frame;
    std::atomic<uint32_t> buffer_frames;
    std::atomic<int64_t> buffer_handed_ns;

    // Frames the device holds beyond the buffer it is playing out.
    std::atomic<int64_t> latency_frames;
    std::atomic<uint32_t> frame_rate;
    // The most frames the device has taken at one wake of the audio thread
    // (a server that plays in large periods asks for several buffers at
    // once, then for nothing until the next period): the clock runs on this
    // far past the last buffer before it counts the device as stalled.
    std::atomic<uint32_t> period_frames;
    // Once a sound server has said how much it holds: the monotonic time at
    // which the first frame handed over was heard, and the clock runs from it
    // at the frame rate instead of from the last buffer (no_heard_epoch: not
    // known).
    std::atomic<int64_t> heard_epoch_ns;
};

constexpr int64_t no_heard_epoch = INT64_MIN;

// Before the audio thread starts: no chunk, no buffer, the given start position.
void audio_position_reset(AudioPositionLog* log, uint32_t start_word, uint32_t frame_rate,
                          int64_t latency_frames);

// Audio thread: chunk k has been mixed and the song stands at word. Chunks are
// logged in order 0, 1, 2, ...; once the song has ended, no more are logged.
void audio_position_log_chunk(AudioPositionLog* log, uint64_t chunk, uint32_t word);

// Audio thread: a device buffer has been filled and handed over.
void audio_position_log_buffer(AudioPositionLog* log, int64_t first_frame, uint32_t frames,
                               int64_t handed_ns);

// What the device is now known to hold: from now on the frame heard is
// latency_frames behind the last buffer's start (as in reset), and the clock
// runs on for up to period_frames past a buffer (0: the buffer's own length).
void audio_position_set_latency(AudioPositionLog* log, int64_t latency_frames);
void audio_position_set_period(AudioPositionLog* log, uint32_t period_frames);

// The buffer record's sequence: unchanged between two reads means no buffer
// was handed over in between.
uint32_t audio_position_buffer_sequence(const AudioPositionLog* log);

// The device said that, at at_ns, it still held queued_frames of what it had
// been sent: the latency that places the frame heard then where the device
// says it is. A sound server is not sent the last buffer all at once: SDL
// passes it on only as fast as the server asks for more, which is as fast as
// it plays, so by at_ns the server has been sent as much of that buffer as
// has played since it was handed over (all of it, at most; none of it before
// the hand-over). False before the first buffer.
bool audio_position_latency_from_queue(const AudioPositionLog* log, int64_t at_ns,
                                       int64_t queued_frames, int64_t* latency_frames);

// The same answer as the time at which the first frame handed over was heard
// (the frame heard at at_ns, counted back at the frame rate). A server plays
// on at the frame rate whenever the audio thread wakes, so a clock run from
// this time moves smoothly, where one run from the last buffer's hand-over
// jumps as the wakes come early or late. False before the first buffer.
bool audio_position_epoch_from_queue(const AudioPositionLog* log, int64_t at_ns,
                                     int64_t queued_frames, int64_t* epoch_ns);
// The time at which the first frame handed over was heard, for a device that
// says it was playing heard_frame (counted from that first frame) at at_ns.
int64_t audio_position_epoch_from_heard(int64_t at_ns, int64_t heard_frame, int64_t rate);
// From now on the clock runs from this time (see heard_epoch_ns).

// A device's own clock, read as WASAPI's IAudioClock::GetPosition gives it:
// the device had played position / frequency seconds of its stream when the
// performance counter stood at stamp_100ns (in 100 ns units), and the reading
// was taken when that counter stood at counter_now_100ns and the monotonic
// clock (the one the position queries use) at now_ns.
struct DeviceClockReading {
    uint64_t position;
    uint64_t frequency;
    int64_t stamp_100ns;
    int64_t counter_now_100ns;
    int64_t now_ns;
};
// The reading as a frame heard at a time: the frame of a stream at rate,
// counted from the stream's first frame, that the device was playing at
// *at_ns on the monotonic clock (the stamp, moved from the counter to that
// clock by the two readings taken together). False for a reading without a
// frequency.
bool audio_position_heard_from_device_clock(const DeviceClockReading& reading, int64_t rate,
                                            int64_t* at_ns, int64_t* heard_frame);
// A performance counter's count at counter_frequency ticks a second, in
// 100 ns units (what IAudioClock's stamps are given in), rounded down; whole
// seconds and the rest apart, so that no count overflows.
int64_t audio_position_counter_to_100ns(int64_t count, int64_t counter_frequency);
void audio_position_set_epoch(AudioPositionLog* log, int64_t epoch_ns);

// What a device that says nothing of its queue is taken to hold beyond the
// buffer being played out, in frames, from the period it takes buffers in
// (the typical wake's size) and, for a sound server, the buffering asked of
// it (0: no server, a device played directly).
// A sound server is sent each buffer only as it asks for more, so when a
// buffer is handed over the server's queue is full and none of the new
// buffer has reached it: it holds the buffering asked for (or two of its
// periods, if it needs more than asked to run its graph) and then the period
// its sink is playing out. A device played directly holds its other periods:
// with two periods, one beyond the buffer.
int64_t audio_position_inferred_latency(uint32_t server_buffering_frames, uint32_t period_frames,
                                        uint32_t buffer_frames);

// The frame that will be leaving the speaker lead_ns after now_ns, as far as
// can be told at now_ns: once a server has fixed the clock's epoch, the
// frames counted from it at the frame rate; before that, the frames of the
// last buffer play out at the frame rate from the moment it was handed over,
// behind what the device still holds, and the frames mixed after it follow
// without a gap. Negative before the first frame is heard. Never moves more than the lead past the
// end of the last buffer, so a stalled device holds the position (the lead ahead of the last sound
// handed over) until it plays again. With a lead of 0 it is the frame being heard at now_ns.
int64_t audio_position_heard_frame(const AudioPositionLog* log, int64_t now_ns, int64_t lead_ns);

// The position word for the chunk that holds the frame: the start position
// before the first chunk, the last logged position past the last chunk.
uint32_t audio_position_word_at(const AudioPositionLog* log, int64_t frame);

// Both in one: the position that will be heard lead_ns after now_ns (with a
// lead of 0, the one being heard at now_ns). Frames beyond the last chunk
// mixed answer with that chunk's position.
uint32_t audio_position_now(const AudioPositionLog* log, int64_t now_ns, int64_t lead_ns);
