// The start-up cost of the layers this intro computes before the show: the
// picture layers, the sphere model and the cloud rings, each and together.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <vector>

#include "effects/backdrop.h"
#include "effects/clouds.h"
#include "effects/sphere.h"
#include "platform/resources.h"

namespace {

// The real picture if the build embeds one, else a generated stand-in of the
// same size: the cost does not depend on the bytes.
std::vector<uint8_t> stand_in(frame_pixels);
EmbeddedResource stand_in_table[1];

void ensure_picture() {
    if (find_resource("#112", "RAW").size >= static_cast<size_t>(frame_pixels)) return;
    for (size_t i = 0; i < stand_in.size(); ++i)
        stand_in[i] = static_cast<uint8_t>(i * 7 + i / 640);
    stand_in_table[0] = EmbeddedResource{"#112", "RAW", stand_in.data(), stand_in.size()};
    install_resource_table(stand_in_table, 1);
}

void BM_PreparePicture(benchmark::State& state) {
    ensure_picture();
    for (auto _ : state) {
        prepare_picture();
        benchmark::DoNotOptimize(background_picture);
    }
}
BENCHMARK(BM_PreparePicture)->Unit(benchmark::kMillisecond);

void BM_BuildSphere(benchmark::State& state) {
    for (auto _ : state) {
        build_sphere(4.0f);
        benchmark::DoNotOptimize(sphere_vertices);
    }
}
BENCHMARK(BM_BuildSphere)->Unit(benchmark::kMillisecond);

void BM_PrepareClouds(benchmark::State& state) {
    for (auto _ : state) {
        prepare_clouds();
        benchmark::DoNotOptimize(bright_clouds);
    }
}
BENCHMARK(BM_PrepareClouds)->Unit(benchmark::kMillisecond);

void BM_AllThreeStartUpSteps(benchmark::State& state) {
    ensure_picture();
    for (auto _ : state) {
        prepare_picture();
        build_sphere(4.0f);
        prepare_clouds();
        benchmark::DoNotOptimize(bright_clouds);
    }
}
BENCHMARK(BM_AllThreeStartUpSteps)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
