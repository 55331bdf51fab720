#include <cmath>

#include "effects/sphere.h"

SphereVertex sphere_vertices[sphere_vertex_count];
SphereEdge sphere_edges[sphere_edge_count];

namespace {

constexpr int32_t ring_count = 24;
constexpr int32_t ring_points = 32;

// First vertex of ring k (1..24, counted from the top pole down).
constexpr int32_t ring_start(int32_t k) { return ring_points * (k - 1) + 1; }

void build_rings(float r) {
    // step and h are single-precision, so the heights drift exactly as the
    // model is meant to: ring 24 ends at -3.9999995 for r = 4, not at -r.
    const float step = (2.0f * r) * (1.0f / 24.0f);
    float h = r;
    sphere_vertices[0] = SphereVertex{0.0f, r, 0.0f};
    for (int32_t k = 1; k <= ring_count; ++k) {
        h = h - step;
        // Another way of forming h could push the last ring a hair past the
        // pole; its radius is then 0 rather than the square root of a negative.
        const double squared = static_cast<double>(r) * r - static_cast<double>(h) * h;
        const double rho = squared > 0.0 ? std::sqrt(squared) : 0.0;
        for (int32_t i = 0; i < ring_points; ++i) {
            const double theta = i * (1.0 / 32.0) * 6.28318;
            sphere_vertices[ring_start(k) + i] =
                SphereVertex{static_cast<float>(rho * std::sin(theta)), h,
                             static_cast<float>(rho * std::cos(theta))};
        }
    }
}

void build_edges() {
    int32_t n = 0;
    auto edge = [&n](int32_t first, int32_t second) {
        sphere_edges[n++] = SphereEdge{first, second};
    };

    // Top cap: spokes from the pole and the first ring.
    for (int32_t k = 1; k <= ring_points - 1; ++k) {
        edge(0, k);
        edge(k, k + 1);
    }
    edge(0, ring_points);
    edge(ring_points, 1);

    // Rings 2..23: a meridian to the ring above and a step along the ring.
    for (int32_t m = 2; m <= ring_count - 1; ++m) {
        const int32_t s = ring_start(m);
        for (int32_t j = 0; j <= ring_points - 2; ++j) {
            edge(s + j - ring_points, s + j);
            edge(s + j, s + j + 1);
        }
        edge(s - 1, s + ring_points - 1);
        edge(s + ring_points - 1, s);
    }

    // Bottom cap: ring 24 has all but shrunk to the pole, so only its last
    // point is used, joined to every point of ring 23.
    const int32_t bottom = sphere_vertex_count - 1;
    for (int32_t j = 0; j < ring_points; ++j) edge(bottom, ring_start(ring_count - 1) + j);
}

}  // namespace

void build_sphere(float radius) {
    build_rings(radius);
    build_edges();
}
