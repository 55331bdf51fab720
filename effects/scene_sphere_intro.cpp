#include "effects/backdrop.h"
#include "effects/scenes.h"
#include "effects/sphere.h"
#include "runtime/frame_buffer.h"
#include "runtime/timeline.h"

void scene_sphere_intro(int32_t, int32_t, int32_t, int32_t row) {
    if (scene_started != 0) {
        scene_started = 0;
        // The sphere starts right of its place, seen slightly from above, and
        // eases in from there; these fields stay as set for the rest of the show
        // except the spin, the wobble phase and the eye's x.
        sphere_motion.object_rotation = SphereVector{0.0f, 0.0f, 0.02f};
        sphere_motion.eye_position = SphereVector{10.3f, 0.15f, 1.9f};
        sphere_motion.view_rotation = SphereVector{0.3f, 0.21f, 0.0f};
        sphere_motion.wobble_phase = 0.0f;
        sphere_motion.wobble_amplitude = 0.1f;
    }
    draw_backdrop(frame_buffer, backdrop_colour);
    const ShakeOffset shake = beat_shake(row);
    project_sphere();
    draw_sphere_edges(frame_buffer, shake.dx, shake.dy);
    ease_eye_in();
    advance_sphere_motion();
}
