#pragma once
// The median of the latest few values of something measured again and again:
// a sound server's answers on when the song's first frame was heard, the
// sizes of the audio thread's wakes. One value held up on its way does not
// move it. A real jump does, at once: when the newest values all agree on a
// new level, further than the jump size from the median of the ones before
// them, on the same side and within the jump size of each other, what came
// before is forgotten. That is what a
// server that dropped frames (an underrun, a suspended sink) or a stream moved
// to another sink with a different delay looks like: every answer after it
// moves by the same amount, while the jitter of single answers goes both ways.
#include <cstdint>

constexpr uint32_t latest_median_kept = 9;
// Newest values that must agree before the median jumps to them.
constexpr uint32_t latest_median_jump_after = 3;

struct LatestMedian {
    int64_t values[latest_median_kept];
    uint32_t count;  // values added since the last reset or jump, up to kept
    uint32_t next;   // where the next value goes
};

void latest_median_reset(LatestMedian* m);

// Adds a value and returns the median of the latest ones, after a jump of
// more than jump (0: never jump) the median of the values since it.
int64_t latest_median_add(LatestMedian* m, int64_t value, int64_t jump);
