#pragma once
// The frame hand-off between the main thread and the presentation timers.
#include <atomic>
#include <cstdint>

#include "raster/pixel.h"

// 1: the frame buffer holds a finished frame not yet presented. Stored with
// release and tested with acquire on both sides.
extern std::atomic<uint8_t> frame_ready;
// 1: a 50 ms tick found no frame; the 14 ms timer shows the next one.
extern std::atomic<uint8_t> present_pending;
// The presentation tick: a finished frame goes up on the next one.
constexpr uint32_t presentation_period_ms = 50;
// How long after the main loop reads the music position the frame it draws
// reaches the screen, on average: the loop draws right after a tick has taken
// the last frame, so the new one waits for the next tick, one period later.
// A beat row, though, starts anywhere within a period, and the first frame to
// see it is drawn up to a period after it starts: half a period more on
// average. Then the main thread still has to upload and present the picture,
// a few milliseconds. The show asks for the position that will be heard this
// much later, so that a frame shows what is heard while it is on the screen:
// a beat's jolt then lands within half a period of its sound, either side,
// instead of one to two periods after it.
constexpr uint32_t presentation_lead_ms = presentation_period_ms + presentation_period_ms / 2 + 5;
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
