// The per-frame cost of the backdrop and the logo, beside a plain copy of one
// frame measured in the same run: the ratio of the two is the figure to read.
#include <benchmark/benchmark.h>

#include <cstring>
#include <vector>

#include "bench/ratio_reporter.h"
#include "effects/backdrop.h"
#include "effects/clouds.h"

namespace {

void BM_DrawBackdrop(benchmark::State& state) {
    prepare_clouds();
    std::vector<Pixel> frame(frame_pixels);
    // The offsets run through every split of the ring, as in the show.
    cloud_scroll_a = 0;
    cloud_scroll_b = 234;
    for (auto _ : state) {
        draw_backdrop(frame.data(), backdrop_colour);
        benchmark::DoNotOptimize(frame.data());
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(state.iterations() * frame_pixels * sizeof(Pixel));
}
BENCHMARK(BM_DrawBackdrop);

void BM_DrawLogo(benchmark::State& state) {
    for (Pixel& p : logo_layer) p = 0x7F808080;
    std::vector<Pixel> frame(frame_pixels, 0x00202020);
    for (auto _ : state) {
        draw_logo(frame.data() + 210 * frame_width + 125, 100);
        benchmark::DoNotOptimize(frame.data());
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_DrawLogo);

}  // namespace

// The reference copy is registered here so that the closing table gives every
// benchmark as a ratio to one frame's memcpy of the same run.
int main(int argc, char** argv) {
    static std::vector<Pixel> source(frame_pixels, 0x00414C51), copy(frame_pixels);
    register_memcpy_frame(copy.data(), source.data(), frame_pixels * sizeof(Pixel));
    return run_with_ratios(argc, argv);
}
