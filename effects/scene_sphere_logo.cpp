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

// Once the eye has moved out to 12.3 every projected point lies some 20
// pixels left of column 0. A line between two such points stays there, and an
// anti-aliased line touches at most one pixel beyond its ends, so the edges
// would plot nothing inside the frame: skipping them gives the same frame.
constexpr Fixed off_frame_margin = 4 << 16;

bool sphere_left_of_frame() {
    for (int32_t i = 0; i < sphere_vertex_count; ++i) {
        if (sphere_points[i].x > -off_frame_margin) return false;
    }
    return true;
}

}  // namespace

void scene_sphere_logo(int32_t, int32_t flags, int32_t, int32_t) {
    if (scene_started != 0) {
        scene_started = 0;
        scene_counter = 0;  // the logo weight; the sphere's motion runs on
    }
    draw_backdrop(frame_buffer, backdrop_colour);
    project_sphere();
    if (!sphere_left_of_frame()) draw_sphere_edges(frame_buffer, 0, 0);
    advance_sphere_motion();
    ease_eye_out();
    if (flags & logo_fades_in) {
        // Adding at weight 0 changes nothing.
        if ((scene_counter & 0xFF) != 0)
            draw_logo(frame_buffer + logo_y * frame_width + logo_x, scene_counter);
        scene_counter = std::min(scene_counter + 1, logo_full);
    }
}
