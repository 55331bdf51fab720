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

// The cosines and sines of one rotation's three angles, in double.
struct AxisTurns {
    double cx, sx, cy, sy, cz, sz;
};

AxisTurns turns_of(float ax, float ay, float az) {
    const double x = ax, y = ay, z = az;
    return AxisTurns{std::cos(x), std::sin(x), std::cos(y), std::sin(y), std::cos(z), std::sin(z)};
}

// Each step works in double from the stored floats and stores floats again,
// so the result is the same with every compiler and on every machine.
void rotate_by(SphereVertex& v, const AxisTurns& t) {
    const float y1 = static_cast<float>(v.y * t.cx - v.z * t.sx);
    const float z1 = static_cast<float>(v.y * t.sx + v.z * t.cx);
    v.y = y1;
    v.z = z1;

    const float x2 = static_cast<float>(v.x * t.cy - v.z * t.sy);
    const float z2 = static_cast<float>(v.x * t.sy + v.z * t.cy);
    v.x = x2;
    v.z = z2;

    const float x3 = static_cast<float>(v.x * t.cz - v.y * t.sz);
    const float y3 = static_cast<float>(v.x * t.sz + v.y * t.cz);
    v.x = x3;
    v.y = y3;
}

}  // namespace

void rotate_xyz(SphereVertex& v, float ax, float ay, float az) {
    rotate_by(v, turns_of(ax, ay, az));
}

void project_sphere() {
    const SphereMotion& m = sphere_motion;
    // The angles are the same for every vertex of a frame: their cosines and
    // sines are taken once per frame, which gives the very same values.
    const AxisTurns object =
        turns_of(m.object_rotation.x, m.object_rotation.y, m.object_rotation.z);
    const AxisTurns view = turns_of(m.view_rotation.x, m.view_rotation.y, m.view_rotation.z);
    // The pulse depends on the height only, so bulges travel along the axis as
    // the phase advances; the 32 points of a ring share one factor.
    float pulse_height = 0.0f;
    double s = 0.0;
    for (int32_t n = 0; n < sphere_vertex_count; ++n) {
        const SphereVertex& model = sphere_vertices[n];
        if (n == 0 || model.y != pulse_height) {
            pulse_height = model.y;
            s = (std::sin(static_cast<double>(m.wobble_phase) + model.y) * m.wobble_amplitude +
                 1.0) *
                0.625;
        }
        SphereVertex p{static_cast<float>(s * model.x), static_cast<float>(2.0 * s * model.y),
                       static_cast<float>(s * model.z)};
        rotate_by(p, object);
        p.x = p.x - m.eye_position.x;
        p.y = p.y - m.eye_position.y;
        p.z = p.z - m.eye_position.z;
        rotate_by(p, view);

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
