#pragma once
// How long a flipped frame takes to reach the light of the screen: from the
// flip on the timer thread to the moment the main thread's present returns,
// which with vsync includes the wait for the vertical blank. Measured for
// every frame shown and kept as the median of the last few, so a stalled
// machine or one slow upload does not move it; any thread may read it.
#include <cstddef>
#include <cstdint>

// Before the first frame is shown: about half a refresh at 60 Hz and an upload.
constexpr int64_t display_latency_first_guess_ns = 10000000;
// No estimate goes beyond this (a screen refreshing at 30 Hz, with a frame
// that just missed its blank, and the upload).
constexpr int64_t display_latency_most_ns = 40000000;
// How many of the latest frames the median is taken over.
constexpr size_t display_latency_window = 15;

// Main thread: one shown frame's time from flip to light.
void display_latency_record(int64_t flip_to_light_ns);
// Any thread: the current estimate, in [0, display_latency_most_ns].
int64_t display_latency_ns();
// Back to the first guess (a new display, a test).
void display_latency_reset();

// The estimate from the latest samples (oldest first, at most
// display_latency_window of them): their median, clamped into
// [0, display_latency_most_ns]; the first guess when there are none.
int64_t display_latency_estimate(const int64_t* latest, size_t count);
