#include <algorithm>

#include "effects/backdrop.h"
#include "effects/scenes.h"
#include "effects/sphere.h"
#include "runtime/frame_buffer.h"
#include "runtime/timeline.h"

namespace {

constexpr int32_t logo_fades_in = 0x01;
constexpr int32_t logo_x = 125;
constexpr int32_t logo_y = 210;
constexpr int32_t logo_full = 127;

}  // namespace

void scene_sphere_logo(int32_t, int32_t flags, int32_t, int32_t) {
    if (scene_started != 0) {
        scene_started = 0;
        scene_counter = 0;  // the logo weight; the sphere's motion runs on
    }
    draw_backdrop(frame_buffer, backdrop_colour);
    project_sphere();
    draw_sphere_edges(frame_buffer, 0, 0);
    advance_sphere_motion();
    ease_eye_out();
    if (flags & logo_fades_in) {
        // Adding at weight 0 changes nothing.
        if ((scene_counter & 0xFF) != 0) draw_logo(frame_buffer + logo_y * frame_width + logo_x, scene_counter);
        scene_counter = std::min(scene_counter + 1, logo_full);
    }
}
