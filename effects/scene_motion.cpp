// The sphere's animation steps. Each one is computed in double from the stored
// float with double constants and stored back as the nearest float, so the
// sequences come out the same to the last bit everywhere.
#include "effects/scenes.h"
#include "effects/sphere.h"

namespace {

constexpr double near_eye = 8.3;
constexpr double far_eye = 12.3;
constexpr double ease_pivot = 8.2;  // the step grows with the distance from here

}  // namespace

void advance_sphere_motion() {
    sphere_motion.object_rotation.y =
        static_cast<float>(static_cast<double>(sphere_motion.object_rotation.y) + 0.011);
    sphere_motion.wobble_phase =
        static_cast<float>(static_cast<double>(sphere_motion.wobble_phase) + 0.09);
}

void ease_eye_in() {
    const double x = sphere_motion.eye_position.x;
    if (x > near_eye) {
        sphere_motion.eye_position.x = static_cast<float>(x - (x - near_eye) * 0.5);
    } else if (x < near_eye) {
        sphere_motion.eye_position.x = static_cast<float>(near_eye);
    }
}

void ease_eye_out() {
    const double x = sphere_motion.eye_position.x;
    if (x < far_eye) {
        // Drawn once past 12.3 before the next call clamps it.
        sphere_motion.eye_position.x = static_cast<float>(x + (x - ease_pivot) * 0.5);
    } else if (x > far_eye) {
        sphere_motion.eye_position.x = static_cast<float>(far_eye);
    }
}
