#pragma once
// Checks a live run against the show's own scene code: the sound file is
// matched to the offline render to learn when each frame of the song was
// heard, and every frame that reached the screen is drawn again, in the test,
// at a position the music had while the intro could have drawn it.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "platform/display_latency.h"
#include "runtime/presentation.h"
#include "tests/e2e/intro_run.h"

constexpr int32_t frames_per_row = 5292;  // 44,100 Hz, speed 6, tempo 125
constexpr int32_t song_rows = 24 * 64;

// When each part of the song was heard, from the disk driver's writes: a
// buffer handed over at t plays out from t at 44,100 frames a second.
struct SoundClock {
    std::vector<TracedWrite> writes;
    int64_t lead_bytes = -1;  // silence written while the device waited for play
    int32_t start_order = 0;
    // How far the intro's forecast of the sound may stray (see clock_slack_ns).
    uint64_t slack_ns = 15000000;
    // Stretches where it may stray further: after a fault or a pause of the
    // machine, while the intro's clock finds the sound again.
    struct Loose {
        uint64_t from_ns, to_ns, slack_ns;
    };
    std::vector<Loose> loose;
};

// The slack at a time: the clock's own, or a loose stretch's where that is wider.
uint64_t clock_slack_at(const SoundClock& clock, uint64_t ns);

// Finds where the song begins in the written sound (a whole number of device
// buffers in) and how many samples after it equal the offline render
// (silence after the render's end included). False when it is not there.
bool locate_song(const std::vector<int16_t>& written, const std::vector<int16_t>& offline,
                 int64_t* lead_samples, int64_t* matching_samples);

// The monotonic time at which the song frame (counted from play) was heard.
double heard_at_ns(const SoundClock& clock, int64_t song_frame);
// The absolute row (order x 64 + row) being heard at the time; the start row
// before the song is heard, the last row once it has ended.
int32_t row_heard(const SoundClock& clock, uint64_t ns);

// The intro asks for the position that will be heard when the frame it draws
// reaches the screen, and half a tick later: at least this long after the
// question, and at most this long (the frame's measured wait for its flip and
// the display's measured delay are part of it).
constexpr uint64_t clock_lead_least_ns = uint64_t{presentation_row_lead_ms} * 1000000;
constexpr uint64_t clock_lead_most_ns = uint64_t{presentation_row_lead_ms} * 1000000 +
                                        presentation_read_to_flip_most_ns + display_latency_most_ns;
// How far the intro's own forecast of the sound may stray from when the
// sound file says it was heard (the driver's pace drifts a little over a lead).
constexpr uint64_t clock_slack_ns = 15000000;

struct ReplayedFrame {
    size_t live_index;      // in Trace::frames
    int32_t row;            // absolute row it was drawn at
    bool jolt;              // a beat shake began with this frame
    int32_t hidden_before;  // frames drawn just before it that never reached the screen
};

struct Replay {
    std::vector<ReplayedFrame> frames;
    size_t mismatch = static_cast<size_t>(-1);              // first live frame no position explains
    int32_t mismatch_first_row = 0, mismatch_last_row = 0;  // the rows tried for it
    // The search stopped at its bound on work: not every way of explaining the
    // mismatched frame was tried.
    bool gave_up = false;
    int32_t hidden_frames = 0;  // drawn and flipped but never on the screen
};

// 64-bit FNV-1a over a 32-bit frame's rows with each pixel's fourth byte taken
// as 0: its colours alone, as an X server shows them.
uint64_t colour_hash(const uint8_t* pixels, size_t pitch, int width, int height);

// Replays the show from the start of the run (start-up state, the music at
// the clock's start order) through the traced frames.
Replay replay_show(const Trace& trace, const SoundClock& clock);
