/*
 * Declares the wire sphere's model, vertices and the edges that index them, its motion values, and
 * the screen points project_sphere fills from both for draw_sphere_edges to draw, so projection
 * comes before drawing in each frame.
 */
#pragma once
// The wire sphere: model, per-frame projection and drawing.
#include <cstdint>

#include "raster/fixed.h"
#include "raster/pixel.h"

struct SphereVertex {
    float x, y, z;
};
struct SphereEdge {
    int32_t first, second;
};
struct ScreenPoint {
    // Fixed screen coordinates with 16 fraction bits, one per vertex.
    Fixed x, y;
};
struct SphereVector {
    float x, y, z;
};
struct SphereMotion {
    SphereVector object_rotation;
    SphereVector eye_position;
    SphereVector view_rotation;
    float wobble_phase;
    float wobble_amplitude;
};

constexpr int32_t sphere_vertex_count = 769;
constexpr int32_t sphere_edge_count = 1504;

extern SphereVertex sphere_vertices[sphere_vertex_count];
extern SphereEdge sphere_edges[sphere_edge_count];
extern ScreenPoint sphere_points[sphere_vertex_count];
extern SphereMotion sphere_motion;

void build_sphere(float radius);
void rotate_xyz(SphereVertex& v, float ax, float ay, float az);
void project_sphere();
void draw_sphere_edges(Pixel* frame, int32_t dx, int32_t dy);
