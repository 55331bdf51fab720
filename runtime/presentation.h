#pragma once
// The frame hand-off between the main thread and the presentation timers.
#include <atomic>
#include <cstdint>

#include "platform/display_latency.h"
#include "raster/pixel.h"

// 1: the frame buffer holds a finished frame not yet presented. Stored with
// release and tested with acquire on both sides.
extern std::atomic<uint8_t> frame_ready;
// 1: a 50 ms tick found no frame; the 14 ms timer shows the next one.
extern std::atomic<uint8_t> present_pending;
// The presentation tick: a finished frame goes up on the next one.
constexpr uint32_t presentation_period_ms = 50;
// The position the show asks for is the one that will be heard when the
// frame drawn now is on the screen, half a period later still: a beat row
// starts anywhere within a period, and the first frame to see it is read up
// to a period after it starts. A beat's jolt then lands within half a period
// of its sound, either side, instead of one to two periods after it.
constexpr uint32_t presentation_row_lead_ms = presentation_period_ms / 2;
// Until frames have been flipped, a frame is taken to wait a period from the
// position's read to its flip, less the display's first guess: it goes up
// with the tick after the one that took the last frame, and the main loop
// reads the position for it once it has presented that last frame.
constexpr int64_t presentation_read_to_flip_first_guess_ns =
    int64_t{presentation_period_ms} * 1000000 - display_latency_first_guess_ns;
// No frame is counted as waiting longer (a missed tick and the catch-up).
constexpr int64_t presentation_read_to_flip_most_ns = 2 * int64_t{presentation_period_ms} * 1000000;
// The lead: the half period above, the measured time from the position's read
// to the frame's flip (the median of the last frames), and the display's
// measured time from flip to light (the upload, the present and its wait for
// the vertical blank), to the nearest millisecond.
uint32_t presentation_lead_ms();
// The most that lead can become, with the slowest display allowed for.
uint32_t presentation_lead_most_ms();
// Main loop: the frame just finished was drawn from the position read at
// read_ns (the monotonic clock).
void presentation_note_frame_read(int64_t read_ns);
// The monotonic clock, in nanoseconds.
int64_t presentation_now_ns();
// The current estimate of the time from a frame's read to its flip.
int64_t presentation_read_to_flip_ns();
// The resolution, in milliseconds, asked of the timer service for both timers.
extern uint32_t timer_resolution;

// What the ticks call to show the frame: present_frame, or a test's recorder.
using FramePresenter = int (*)(const Pixel* frame);
extern FramePresenter frame_presenter;

struct PresentationTimers {
    uint32_t present_timer;   // the 50 ms timer
    uint32_t catch_up_timer;  // the 14 ms timer
};

// Starts both timers; a timer that cannot be created ends the program through
// fatal_error("cannot initialize timers").
PresentationTimers start_timers();
void stop_timers(PresentationTimers timers);

void present_tick(uint32_t timer_id, uint32_t message, uintptr_t user, uintptr_t reserved1,
                  uintptr_t reserved2);
void catch_up_tick(uint32_t timer_id, uint32_t message, uintptr_t user, uintptr_t reserved1,
                   uintptr_t reserved2);
