#pragma once
// When a pause of the whole machine excuses what a live run measured.
//
// These virtual machines stop now and then for tens of milliseconds, once in
// a while for a few hundred. A stop holds the intro, the sound server and the
// test's own ear alike, and they come back out of step for a while: the
// server plays late what arrived late or drops what came too late, the ear
// stamps the blocks it missed when it wakes, and the intro's clock takes the
// server's next answers to find the sound again. The pause detector notes
// every stall of the machine (a real-time thread woken later than asked).
// The rule, the same for every live run that judges timing:
//
//   A stall opens a window from pause_window_before_ns before it began to
//   pause_window_after_ns after it ended. A jolt whose frame was shown or
//   whose snare was heard inside a window is excused from the timing bounds;
//   every other jolt is judged by them, median and each one alike.
//
//   A gap in the sound (and the song frames lost across it) is excused when
//   it starts inside the window of a stall at least half as long as the gap:
//   a stall stops the sound for as long as it lasts, the server's restart
//   may cost as much again, and the stream may run dry once more while it
//   fills up again. Any other gap or lost frame is a fault.
//
// Nothing else is excused, and no run is made again.
#include <cstdint>
#include <vector>

#include "tests/e2e/pause_detector.h"

// How long before a stall the window opens: a frame shown just before it has
// its snare heard after it.
constexpr uint64_t pause_window_before_ns = 100000000;
// How long after a stall the window stays open: the time the intro's clock
// is given to come back to the sound (the same as after a fault of the
// server's).
constexpr uint64_t pause_window_after_ns = 1500000000;

// True when a stall's window holds the time.
bool in_pause_window(const std::vector<Stall>& stalls, uint64_t at_ns);

// True when a jolt, shown at shown_ns for a snare heard at heard_ns, is excused.
bool jolt_excused(const std::vector<Stall>& stalls, uint64_t shown_ns, uint64_t heard_ns);

// True when a gap of gap_ns in the sound, starting at start_ns, is excused.
bool gap_excused(const std::vector<Stall>& stalls, uint64_t start_ns, uint64_t gap_ns);

// A beat's jolt as a run saw it: when its frame was shown and when its snare
// was heard, on the monotonic clock.
struct JoltSeen {
    uint64_t shown_ns;
    uint64_t heard_ns;
    double offset_ms() const {
        return (static_cast<double>(shown_ns) - static_cast<double>(heard_ns)) * 1e-6;
    }
};

// The jolts judged by the bounds (those no stall excuses): their offsets, the
// median of those, and which of them lie outside the bound for one jolt.
struct JoltVerdict {
    std::vector<double> judged_ms;
    std::vector<size_t> out_of_bounds;  // indexes into the jolts given
    size_t excused = 0;
    double median_ms = 0;
};

JoltVerdict judge_jolts(const std::vector<JoltSeen>& jolts, const std::vector<Stall>& stalls,
                        double jolt_bound_ms);
