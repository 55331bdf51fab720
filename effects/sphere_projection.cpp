#include <climits>
#include <cmath>

#include "effects/sphere.h"
#include "raster/aa_line.h"

ScreenPoint sphere_points[sphere_vertex_count];
SphereMotion sphere_motion = {};

namespace {

// Truncates toward zero. A value beyond the 32-bit range (only a sphere behind
// the viewer could give one) saturates instead of being undefined.
Fixed to_fixed(double v) {
    if (!(v > static_cast<double>(INT32_MIN) - 1.0)) return INT32_MIN;
    if (!(v < static_cast<double>(INT32_MAX) + 1.0)) return INT32_MAX;
    return static_cast<Fixed>(v);
}

// Whole-pixel offset added as the 32-bit addition it is on the screen grid;
// wrapping keeps it defined for any stored point.
Fixed shifted(Fixed v, int32_t pixels) {
    return static_cast<Fixed>(static_cast<uint32_t>(v) + static_cast<uint32_t>(pixels) * 65536u);
}

}  // namespace

void rotate_xyz(SphereVertex& v, float ax, float ay, float az) {
    // Each step works in double from the stored floats and stores floats
    // again, so the result is the same on every compiler and machine.
    const double cx = std::cos(static_cast<double>(ax)), sx = std::sin(static_cast<double>(ax));
    const float y1 = static_cast<float>(v.y * cx - v.z * sx);
    const float z1 = static_cast<float>(v.y * sx + v.z * cx);
    v.y = y1;
    v.z = z1;

    const double cy = std::cos(static_cast<double>(ay)), sy = std::sin(static_cast<double>(ay));
    const float x2 = static_cast<float>(v.x * cy - v.z * sy);
    const float z2 = static_cast<float>(v.x * sy + v.z * cy);
    v.x = x2;
    v.z = z2;

    const double cz = std::cos(static_cast<double>(az)), sz = std::sin(static_cast<double>(az));
    const float x3 = static_cast<float>(v.x * cz - v.y * sz);
    const float y3 = static_cast<float>(v.x * sz + v.y * cz);
    v.x = x3;
    v.y = y3;
}

void project_sphere() {
    const SphereMotion& m = sphere_motion;
    for (int32_t n = 0; n < sphere_vertex_count; ++n) {
        const SphereVertex& model = sphere_vertices[n];
        // The pulse depends on the height, so bulges travel along the axis as
        // the phase advances.
        const double s =
            (std::sin(static_cast<double>(m.wobble_phase) + model.y) * m.wobble_amplitude + 1.0) *
            0.625;
        SphereVertex p{static_cast<float>(s * model.x), static_cast<float>(2.0 * s * model.y),
                       static_cast<float>(s * model.z)};
        rotate_xyz(p, m.object_rotation.x, m.object_rotation.y, m.object_rotation.z);
        p.x = p.x - m.eye_position.x;
        p.y = p.y - m.eye_position.y;
        p.z = p.z - m.eye_position.z;
        rotate_xyz(p, m.view_rotation.x, m.view_rotation.y, m.view_rotation.z);

        const double d = p.z + 12.0;
        const double screen_x = 340.0 * p.x / d + 320.0;
        const double screen_y = 340.0 * p.y / d + 240.0;
        sphere_points[n] = ScreenPoint{to_fixed(screen_x * 65536.0), to_fixed(screen_y * 65536.0)};
    }
}

void draw_sphere_edges(Pixel* frame, int32_t dx, int32_t dy) {
    for (const SphereEdge& e : sphere_edges) {
        const ScreenPoint& a = sphere_points[e.first];
        const ScreenPoint& b = sphere_points[e.second];
        draw_aa_line(frame, shifted(a.x, dx), shifted(a.y, dy), shifted(b.x, dx), shifted(b.y, dy));
    }
}
