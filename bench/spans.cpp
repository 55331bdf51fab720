// Each span operation over one whole frame (307,200 pixels), on every path
// this processor supports, against a plain memcpy of one frame.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "bench/ratio_reporter.h"
#include "raster/span.h"
#include "raster/span_paths.h"

namespace {

// Shared by every benchmark and never refilled, so each operation works on what earlier runs left
// in destination.
std::vector<Pixel> destination(frame_pixels), source(frame_pixels);

void fill_frames() {
    uint32_t x = 12345;
    for (int32_t i = 0; i < frame_pixels; ++i) {
        x = x * 1664525u + 1013904223u;
        destination[i] = x;
        // XOR with a nonzero constant makes source differ from destination at every pixel.
        source[i] = x ^ 0x5A5A5A5A;
    }
}

template <typename Body>
void register_op(const std::string& name, Body body) {
    benchmark::RegisterBenchmark(name.c_str(), [=](benchmark::State& state) {
        for (auto _ : state) {
            body();
            benchmark::ClobberMemory();
        }
        // Four bytes per pixel, matching the memcpy reference's byte count.
        state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * frame_pixels * 4);
    });
}

}  // namespace

int main(int argc, char** argv) {
    fill_frames();
    // The vectors are namespace-scope, so these pointers stay valid when the lambdas run later.
    Pixel* d = destination.data();
    const Pixel* s = source.data();
    register_memcpy_frame(d, s, frame_pixels * sizeof(Pixel));
    // Six benchmarks per path, each named "operation/path" so the same operation on different
    // paths sits side by side.
    for (int32_t p = 0; p < span_path_count(); ++p) {
        const SpanPath* path = &span_path_at(p);
        const std::string suffix = std::string("/") + path->name;
        // Every path gets the same arguments, so their times compare directly.
        register_op("span_blend" + suffix, [=] { path->blend(d, s, frame_pixels, 77); });
        register_op("span_blend_inked" + suffix,
                    [=] { path->blend_inked(d, s, frame_pixels, 77); });
        register_op("span_add_weighted" + suffix,
                    [=] { path->add_weighted(d, s, frame_pixels, 77); });
        register_op("span_subtract_weighted" + suffix,
                    [=] { path->subtract_weighted(d, s, frame_pixels, 77); });
        // Darken works on destination alone and takes no source.
        register_op("span_darken" + suffix, [=] { path->darken(d, frame_pixels, 3); });
        register_op("span_add" + suffix, [=] { path->add(d, s, frame_pixels); });
    }
    return run_with_ratios(argc, argv);
}
