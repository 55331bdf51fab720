// The per-frame cost of the wire sphere (projection, then all 1,504 lines),
// beside a plain copy of one frame measured in the same run.
#include <benchmark/benchmark.h>

#include <cstring>
#include <vector>

#include "bench/ratio_reporter.h"
#include "effects/sphere.h"

namespace {

// The motion of the text pages: the sphere at the left edge, pulsing and
// turning a little further every frame.
void set_page_motion() {
    sphere_motion = SphereMotion{};
    sphere_motion.object_rotation = {0.0f, 0.0f, 0.02f};
    sphere_motion.eye_position = {8.3f, 0.15f, 1.9f};
    sphere_motion.view_rotation = {0.3f, 0.21f, 0.0f};
    sphere_motion.wobble_amplitude = 0.1f;
}

void advance_motion() {
    sphere_motion.object_rotation.y = static_cast<float>(sphere_motion.object_rotation.y + 0.011);
    sphere_motion.wobble_phase = static_cast<float>(sphere_motion.wobble_phase + 0.09);
}

void BM_ProjectSphere(benchmark::State& state) {
    build_sphere(4.0f);
    set_page_motion();
    for (auto _ : state) {
        project_sphere();
        benchmark::DoNotOptimize(sphere_points);
        advance_motion();
    }
}
BENCHMARK(BM_ProjectSphere);

void BM_ProjectAndDrawSphere(benchmark::State& state) {
    build_sphere(4.0f);
    set_page_motion();
    std::vector<Pixel> backdrop(frame_pixels, 0x00414C51), frame(frame_pixels);
    for (auto _ : state) {
        // The lines compound on what is under them: start each frame afresh,
        // outside the measured time.
        state.PauseTiming();
        std::memcpy(frame.data(), backdrop.data(), frame_pixels * sizeof(Pixel));
        state.ResumeTiming();
        project_sphere();
        draw_sphere_edges(frame.data(), 0, 0);
        benchmark::DoNotOptimize(frame.data());
        benchmark::ClobberMemory();
        advance_motion();
    }
}
BENCHMARK(BM_ProjectAndDrawSphere);

}  // namespace

// The reference copy is registered here so that the closing table gives every
// benchmark as a ratio to one frame's memcpy of the same run.
int main(int argc, char** argv) {
    static std::vector<Pixel> source(frame_pixels, 0x00414C51), copy(frame_pixels);
    register_memcpy_frame(copy.data(), source.data(), frame_pixels * sizeof(Pixel));
    return run_with_ratios(argc, argv);
}
