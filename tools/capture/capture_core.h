#pragma once
// The show drawn frame by frame on the simulated clock, with no window, timers
// or sound device: the same timeline and scene code as the intro.
#include <cstdint>

#include "tools/capture/show_clock.h"

struct CapturedFrame {
    int32_t index;  // k
    int32_t order;
    int32_t row;
    int32_t event;  // the timeline record whose handler drew the frame
    bool last;      // the handler ended the show
};

// Puts the show's state back as at program start: the scene state, the cloud
// scroll, the sphere's motion, the quit flag, scene_started -1 and the cursor
// on the first record. The layers made at start-up are left as they are.
void reset_show_state();

// Puts everything back as at program start and runs the start-up steps that
// come after the display and the music: scene_started -1, the cursor on the
// first record, the picture layers, the sphere, the font atlas, the clouds.
void start_capture();

// Draws frame k into frame_buffer. Frames must be drawn in order from 0,
// because every scene carries its state from one frame to the next.
CapturedFrame capture_frame(int32_t k);

// The index of the show's last frame: the first drawn at the last record's
// row (3,684).
int32_t show_last_frame();
