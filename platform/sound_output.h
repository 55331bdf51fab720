#pragma once
// A sound output of the system's own, which the module player plays through
// in place of SDL's audio where it tells more than SDL can. On Windows that is
// WASAPI opened directly in shared mode: its clock (IAudioClock) says which
// frame the device is playing and when, which SDL's WASAPI driver, keeping
// its client to itself, cannot pass on. Elsewhere there is none, and SDL's
// drivers play (on Linux reaching the sound server's timing their own way,
// platform/pulse/).
//
// The player mixes; the output only opens the device, calls the player back
// on a thread of its own with each buffer to fill, and tells what its clock
// says.
#include <cstdint>

// Fills frames of interleaved stereo 16-bit sound at the rate opened. Runs on
// the output's thread, holding the output's lock.
using SoundOutputFill = void (*)(int16_t* out, uint32_t frames);

// The device's own word: at at_ns (the monotonic clock of the position
// queries) it was playing heard_frame, counted from the first frame the
// output gave it.
struct SoundOutputTiming {
    int64_t at_ns;
    int64_t heard_frame;
};

struct SoundOutputOps {
    // The name the player's report gives it.
    const char* name;
    // Opens the default device for stereo 16-bit at rate and starts it: fill
    // is called from now on with at most buffer_frames at a time (silence is
    // the caller's to give until it plays). False when the device cannot be
    // had this way (none, or it will not take the format); nothing is left
    // open then.
    bool (*open)(uint32_t rate, uint32_t buffer_frames, SoundOutputFill fill);
    // What the device holds at most, in frames (its buffer), once open.
    uint32_t (*buffer_frames)();
    // Held around every fill: while the caller holds it, fill does not run.
    void (*lock)();
    void (*unlock)();
    // Stops the device and the thread (waits for a fill that is running).
    void (*close)();
    // The output's thread (inside fill): the frames given to the device so
    // far, before the buffer being filled.
    int64_t (*frames_written)();
    // The output's thread (inside fill): the device clock's newest reading,
    // if there is one not yet taken.
    bool (*take_timing)(SoundOutputTiming* timing);
    // Once closed: the least the device still held of what it had been
    // given, in frames, each time the output came to fill it after it
    // started; 0 when it ran dry at least once, -1 when it never looked.
    // What plays the device's buffer out past that point (the system's
    // mixer, a sound server) is not ours.
    int64_t (*least_held_frames)();
};

// The system's own output for this run, or nullptr: SDL's drivers play. On
// Windows, WASAPI unless SDL_AUDIODRIVER names SDL's drivers (a user's choice,
// or the tests' silent ones).
const SoundOutputOps* system_sound_output();
