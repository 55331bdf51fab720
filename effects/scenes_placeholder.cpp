// PLACEHOLDER until the scenes land: every scene draws a black frame; the last
// one ends the show.
#include <cstring>

#include "effects/scenes.h"
#include "runtime/frame_buffer.h"
#include "runtime/intro.h"
#include "runtime/timeline.h"

namespace {
void black_frame() {
    if (scene_started) scene_started = 0;
    std::memset(frame_buffer, 0, sizeof frame_buffer);
}
}  // namespace

void scene_picture(int32_t, int32_t, int32_t, int32_t) { black_frame(); }
void scene_clouds(int32_t, int32_t, int32_t, int32_t) { black_frame(); }
void scene_sphere_intro(int32_t, int32_t, int32_t, int32_t) { black_frame(); }
void scene_page(int32_t, int32_t, int32_t, int32_t) { black_frame(); }
void scene_sphere_logo(int32_t, int32_t, int32_t, int32_t) { black_frame(); }
void scene_logo_fade(int32_t, int32_t, int32_t, int32_t) { black_frame(); }
void scene_end(int32_t, int32_t, int32_t, int32_t) {
    std::memset(frame_buffer, 0, sizeof frame_buffer);
    quit_requested = 1;
}
