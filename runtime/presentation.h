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
// The catch-up timer's period: a frame that missed its tick goes up with the
// first of these ticks after it is finished.
constexpr uint32_t presentation_catch_up_period_ms = 14;
// The lead: the half period above, the wait from now (the position's read) to
// the flip of the frame drawn from it, and the display's measured time from
// flip to light (the upload, the present and its wait for the vertical
// blank); never so short that the music would be asked for an earlier moment
// than the turn before asked for (presentation_lead_from).
uint32_t presentation_lead_ms();
// The lead in whole milliseconds that asks, from a read at now_ns, for the
// moment wanted_ns, or for *asked_ns (the moment the turn before asked for)
// where that is later; rounded up, and *asked_ns moved to now_ns plus it. The
// player reads its clock after now_ns, so no turn asks for an earlier moment
// than the turn before: rounded to the nearest, a lead held at the same moment
// would put it half a millisecond either side, and a turn next to a row's
// start would see the row, then the one before it, then the row again.
uint32_t presentation_lead_from(int64_t now_ns, int64_t wanted_ns, int64_t* asked_ns);
// The wait from a read at now_ns to the flip of a frame drawn from it: the
// hand-off played forward on the ticks' own grids from the state at the read,
// the frame finished the time frames take to draw after it. A present tick
// shows a finished frame and otherwise leaves the catch-up pending; a
// catch-up tick shows a finished frame while one is pending. Every turn reads
// so, also one that finds a frame still waiting and draws nothing: every turn
// feeds the timeline, which must see no further than the next frame drawn. A frame is read
// whenever the main loop gets to it, so the wait is worked out for each frame
// rather than taken as a typical one. The ticks' grids are placed by the
// times the latest ticks ran (0: none yet, and the measured typical wait
// stands in); at most presentation_read_to_flip_most_ns.
int64_t presentation_wait_to_flip_ns(int64_t now_ns, int64_t draw_ns, int64_t present_tick_at_ns,
                                     int64_t catch_up_tick_at_ns, int64_t typical_wait_ns,
                                     bool tick_pending);
// Main loop: how long the frames take to draw, from the position's read to
// the frame being ready (the median of the last frames).
int64_t presentation_draw_ns();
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
