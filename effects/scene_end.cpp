#include <algorithm>

#include "effects/scenes.h"
#include "runtime/frame_buffer.h"
#include "runtime/intro.h"

// The last frame is black and ends the show. It does not look at
// scene_started: there is nothing to start.
void scene_end(int32_t, int32_t, int32_t, int32_t) {
    std::fill_n(frame_buffer, frame_pixels, Pixel{0});
    quit_requested = 1;
}
