#include "effects/sphere.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cmath>
#include <numbers>
#include <set>
#include <vector>

#include "raster/aa_line.h"

namespace {

constexpr Fixed one_pixel = 65536;

int32_t ring_start(int32_t k) { return 32 * (k - 1) + 1; }

// The sphere as start-up builds it; the model and the motion record are put
// back as start-up leaves them after each test.
class Sphere : public ::testing::Test {
protected:
    void SetUp() override {
        build_sphere(4.0f);
        sphere_motion = SphereMotion{};
    }
    void TearDown() override {
        build_sphere(4.0f);
        sphere_motion = SphereMotion{};
    }
};

// The motion of the sphere scenes, with the eye at the given distance.
SphereMotion scene_motion(float eye_x, float spin, float phase) {
    SphereMotion m{};
    m.object_rotation = {0.0f, spin, 0.02f};
    m.eye_position = {eye_x, 0.15f, 1.9f};
    m.view_rotation = {0.3f, 0.21f, 0.0f};
    m.wobble_phase = phase;
    m.wobble_amplitude = 0.1f;
    return m;
}

std::vector<Pixel> filled_frame(Pixel p) { return std::vector<Pixel>(frame_pixels, p); }

}  // namespace

TEST_F(Sphere, ModelHeightsAndRadii) {
    EXPECT_EQ(sphere_vertices[0].x, 0.0f);
    EXPECT_EQ(sphere_vertices[0].y, 4.0f);
    EXPECT_EQ(sphere_vertices[0].z, 0.0f);

    // Point 0 of a ring lies at angle 0: (0, h, rho).
    const SphereVertex ring1 = sphere_vertices[ring_start(1)];
    EXPECT_EQ(ring1.x, 0.0f);
    EXPECT_EQ(ring1.y, 4.0f - 0.33333334f);
    EXPECT_FLOAT_EQ(ring1.y, 3.6666667f);
    EXPECT_EQ(ring1.z,
              static_cast<float>(std::sqrt(16.0 - static_cast<double>(ring1.y) * ring1.y)));
    EXPECT_FLOAT_EQ(ring1.z, 1.5986105f);

    EXPECT_EQ(sphere_vertices[ring_start(12)].z, 4.0f);
    EXPECT_LT(std::fabs(sphere_vertices[ring_start(12)].y), 1e-6f);

    // Every point of a ring shares its height; ring 24 ends a hair above -4.
    for (int32_t k = 1; k <= 24; ++k) {
        for (int32_t i = 1; i < 32; ++i) {
            ASSERT_EQ(sphere_vertices[ring_start(k) + i].y, sphere_vertices[ring_start(k)].y);
        }
    }
    const SphereVertex last = sphere_vertices[768];
    EXPECT_FLOAT_EQ(last.y, -3.9999995f);
    EXPECT_LT(std::fabs(last.x), 0.002f);
    EXPECT_LT(std::fabs(last.z), 0.002f);
    EXPECT_GT(std::hypot(last.x, last.z), 0.0f);
    for (const SphereVertex& v : sphere_vertices) {
        ASSERT_TRUE(std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z));
    }
}

TEST_F(Sphere, RingRadiusIsZeroPastThePole) {
    // A radius that is not a round number makes the float heights drift below
    // -r on the last ring; the ring then collapses to the axis.
    for (float r : {4.0f, 0.3f, 0.7f, 1.1f, 3.3f, 5.9f, 7.7f, 100.1f}) {
        build_sphere(r);
        for (int32_t n = 0; n < sphere_vertex_count; ++n) {
            const SphereVertex& v = sphere_vertices[n];
            ASSERT_FALSE(std::isnan(v.x) || std::isnan(v.z)) << "radius " << r << " vertex " << n;
        }
    }
}

TEST_F(Sphere, EdgeTable) {
    EXPECT_EQ(sizeof sphere_edges / sizeof sphere_edges[0], 1504u);
    // Samples of the three groups, in table order.
    const SphereEdge expected[][2] = {
        {{0, 0}, {0, 1}},        {{1, 0}, {1, 2}},        {{62, 0}, {0, 32}},
        {{63, 0}, {32, 1}},      {{64, 0}, {1, 33}},      {{65, 0}, {33, 34}},
        {{126, 0}, {32, 64}},    {{127, 0}, {64, 33}},    {{1471, 0}, {736, 705}},
        {{1472, 0}, {768, 705}}, {{1503, 0}, {768, 736}},
    };
    for (const auto& e : expected) {
        const int32_t index = e[0].first;
        EXPECT_EQ(sphere_edges[index].first, e[1].first) << "edge " << index;
        EXPECT_EQ(sphere_edges[index].second, e[1].second) << "edge " << index;
    }

    std::set<int32_t> used;
    for (const SphereEdge& e : sphere_edges) {
        ASSERT_GE(e.first, 0);
        ASSERT_GE(e.second, 0);
        ASSERT_LE(e.first, 768);
        ASSERT_LE(e.second, 768);
        ASSERT_FALSE(e.first >= ring_start(24) && e.second >= ring_start(24))
            << e.first << "-" << e.second << " joins two points of ring 24";
        used.insert(e.first);
        used.insert(e.second);
    }
    // Ring 24 takes part through its last point only.
    std::set<int32_t> expected_used;
    for (int32_t n = 0; n < ring_start(24); ++n) expected_used.insert(n);
    expected_used.insert(768);
    EXPECT_EQ(used, expected_used);
}

TEST(SphereRotation, EachAxisThenTheNext) {
    const float a = 0.7f;
    const double c = std::cos(static_cast<double>(a)), s = std::sin(static_cast<double>(a));
    struct Case {
        SphereVertex in;
        float ax, ay, az;
        SphereVertex out;
    };
    const Case cases[] = {
        {{0, 1, 0}, a, 0, 0, {0, static_cast<float>(c), static_cast<float>(s)}},
        {{0, 0, 1}, a, 0, 0, {0, static_cast<float>(-s), static_cast<float>(c)}},
        {{1, 0, 0}, 0, a, 0, {static_cast<float>(c), 0, static_cast<float>(s)}},
        {{0, 0, 1}, 0, a, 0, {static_cast<float>(-s), 0, static_cast<float>(c)}},
        {{1, 0, 0}, 0, 0, a, {static_cast<float>(c), static_cast<float>(s), 0}},
        {{0, 1, 0}, 0, 0, a, {static_cast<float>(-s), static_cast<float>(c), 0}},
        {{2.5f, -1.25f, 3}, 0, 0, 0, {2.5f, -1.25f, 3}},
    };
    for (const Case& k : cases) {
        SphereVertex v = k.in;
        rotate_xyz(v, k.ax, k.ay, k.az);
        EXPECT_EQ(v.x, k.out.x);
        EXPECT_EQ(v.y, k.out.y);
        EXPECT_EQ(v.z, k.out.z);
    }

    // About x first: (0, 1, 0) goes to +z, which the turn about y brings to
    // -x; the other order would leave it on the y axis.
    const float quarter = static_cast<float>(std::numbers::pi / 2);
    SphereVertex v{0, 1, 0};
    rotate_xyz(v, quarter, quarter, 0);
    EXPECT_NEAR(v.x, -1.0f, 1e-6f);
    EXPECT_NEAR(v.y, 0.0f, 1e-6f);
    EXPECT_NEAR(v.z, 0.0f, 1e-6f);
}

TEST_F(Sphere, TopPoleProjectsBelowTheCentreAtRest) {
    project_sphere();
    // (0, 4, 0) becomes (0, 5, 0): screen (320, 240 + 340 * 5 / 12).
    EXPECT_EQ(sphere_points[0].x, 20971520);
    EXPECT_EQ(sphere_points[0].y, 25012906);
}

namespace {

// The pipeline written out step by step for one vertex: pulse, stretch,
// first rotation, eye, second rotation, perspective, truncation.
ScreenPoint project_one(const SphereVertex& model, const SphereMotion& m) {
    const double s =
        (std::sin(double{m.wobble_phase} + double{model.y}) * m.wobble_amplitude + 1.0) * 0.625;
    SphereVertex p{static_cast<float>(s * model.x), static_cast<float>(2.0 * s * model.y),
                   static_cast<float>(s * model.z)};
    rotate_xyz(p, m.object_rotation.x, m.object_rotation.y, m.object_rotation.z);
    p = SphereVertex{p.x - m.eye_position.x, p.y - m.eye_position.y, p.z - m.eye_position.z};
    rotate_xyz(p, m.view_rotation.x, m.view_rotation.y, m.view_rotation.z);
    const double d = double{p.z} + 12.0;
    return ScreenPoint{static_cast<Fixed>((340.0 * p.x / d + 320.0) * 65536.0),
                       static_cast<Fixed>((340.0 * p.y / d + 240.0) * 65536.0)};
}

}  // namespace

TEST_F(Sphere, EveryVertexTakesTheWholePipeline) {
    const SphereMotion motions[] = {
        scene_motion(10.3f, 0.0f, 0.0f),
        scene_motion(8.3f, 1.234f, 2.5f),
        SphereMotion{{0.4f, -0.7f, 1.1f}, {-0.5f, 0.25f, -3.0f}, {-0.2f, 0.9f, 0.35f}, -1.5f, 0.3f},
    };
    for (const SphereMotion& m : motions) {
        sphere_motion = m;
        project_sphere();
        for (int32_t n = 0; n < sphere_vertex_count; ++n) {
            const ScreenPoint expected = project_one(sphere_vertices[n], m);
            ASSERT_EQ(sphere_points[n].x, expected.x) << "vertex " << n;
            ASSERT_EQ(sphere_points[n].y, expected.y) << "vertex " << n;
        }
    }
}

TEST_F(Sphere, PointsAtOrBehindTheEyeSaturate) {
    // No scene goes there, but the conversion stays defined: with the eye 12
    // units ahead the top pole (0, 5, 0) lands on d = 0, x = 0 / 0 and
    // y = +infinity; points behind the eye come out huge.
    sphere_motion.eye_position = {0.0f, 0.0f, 12.0f};
    project_sphere();
    EXPECT_EQ(sphere_points[0].x, INT32_MIN);
    EXPECT_EQ(sphere_points[0].y, INT32_MAX);
    sphere_motion.eye_position = {0.0f, 0.0f, 11.9999f};
    project_sphere();
    EXPECT_EQ(sphere_points[0].x, 320 * one_pixel);
    EXPECT_EQ(sphere_points[0].y, INT32_MAX);
}

TEST_F(Sphere, NoWobbleMeansAFixedShapeWhateverThePhase) {
    project_sphere();
    const std::vector<ScreenPoint> at_rest(sphere_points, sphere_points + sphere_vertex_count);
    for (float phase : {0.5f, 1.0f, -2.25f, 3.14159f, 100.0f}) {
        sphere_motion.wobble_phase = phase;
        project_sphere();
        for (int32_t n = 0; n < sphere_vertex_count; ++n) {
            ASSERT_EQ(sphere_points[n].x, at_rest[n].x) << "phase " << phase << " vertex " << n;
            ASSERT_EQ(sphere_points[n].y, at_rest[n].y) << "phase " << phase << " vertex " << n;
        }
    }
    // With a pulse the phase does move the points.
    sphere_motion.wobble_amplitude = 0.1f;
    project_sphere();
    EXPECT_NE(sphere_points[0].y, at_rest[0].y);

    // The equator point at angle 0 lies at (0, ~0, 4), scaled to 2.5 farther
    // from the eye: it shows at the centre column, on the centre row.
    const ScreenPoint equator = at_rest[ring_start(12)];
    EXPECT_EQ(equator.x, 320 * one_pixel);
    EXPECT_NEAR(equator.y, 240 * one_pixel, 2);
}

TEST_F(Sphere, OffsetsShiftEveryEndpoint) {
    project_sphere();
    // At rest the sphere sits well inside the frame, so a whole-pixel shift of
    // every endpoint moves the whole drawing by that much.
    std::vector<Pixel> plain = filled_frame(0x00102030);
    draw_sphere_edges(plain.data(), 0, 0);
    std::vector<Pixel> shifted = filled_frame(0x00102030);
    draw_sphere_edges(shifted.data(), 1, -2);

    std::vector<Pixel> direct = filled_frame(0x00102030);
    for (const SphereEdge& e : sphere_edges) {
        const ScreenPoint a = sphere_points[e.first], b = sphere_points[e.second];
        draw_aa_line(direct.data(), a.x, a.y, b.x, b.y);
    }
    EXPECT_EQ(plain, direct);

    int changed = 0;
    for (int32_t y = 0; y < frame_height; ++y) {
        for (int32_t x = 0; x < frame_width; ++x) {
            const int32_t sx = x - 1, sy = y + 2;
            const bool inside = sx >= 0 && sy < frame_height;
            const Pixel expected = inside ? plain[sy * frame_width + sx] : 0x00102030u;
            ASSERT_EQ(shifted[y * frame_width + x], expected) << x << "," << y;
            changed += plain[y * frame_width + x] != 0x00102030u;
        }
    }
    EXPECT_GT(changed, 1000);
}

TEST_F(Sphere, AtTheTextDistanceTheSphereStaysLeftOfTheText) {
    // Every spin and pulse the pages can show: both angles repeat every 2 pi.
    int32_t rightmost = INT32_MIN;
    for (int spin_step = 0; spin_step < 64; ++spin_step) {
        for (int phase_step = 0; phase_step < 32; ++phase_step) {
            sphere_motion = scene_motion(8.3f, spin_step * 0.1f, phase_step * 0.2f);
            project_sphere();
            for (const ScreenPoint& p : sphere_points) rightmost = std::max(rightmost, p.x);
        }
    }
    EXPECT_LT(rightmost, 156 * one_pixel);
    EXPECT_GT(rightmost, 100 * one_pixel);
}

TEST_F(Sphere, AtTheFarDistanceTheSphereLeavesNoPixel) {
    for (int spin_step = 0; spin_step < 64; ++spin_step) {
        for (int phase_step = 0; phase_step < 32; ++phase_step) {
            sphere_motion = scene_motion(12.3f, spin_step * 0.1f, phase_step * 0.2f);
            project_sphere();
            for (const ScreenPoint& p : sphere_points) ASSERT_LT(p.x, 0);
            if (spin_step % 8 != 0 || phase_step % 8 != 0) continue;
            std::vector<Pixel> frame = filled_frame(0x00102030);
            draw_sphere_edges(frame.data(), 0, 0);
            ASSERT_EQ(frame, filled_frame(0x00102030)) << "spin step " << spin_step;
        }
    }
}
