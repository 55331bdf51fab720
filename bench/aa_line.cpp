// draw_aa_line on sphere-like lines: 10 to 60 pixels long, any direction,
// fractional endpoints, mostly inside the frame. Reported in lines per second.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdint>
#include <vector>

#include "raster/aa_line.h"

namespace {

// Endpoints in the units draw_aa_line takes: pixel coordinates times 65536, so the low 16 bits
// hold the fraction.
struct Line {
    Fixed x0, y0, x1, y1;
};

std::vector<Line> make_lines(int32_t count) {
    std::vector<Line> lines;
    uint32_t x = 4242;
    // A fixed seed gives the same 1,500 lines on every run; dropping the low 8 bits returns only
    // the generator's upper 24 bits.
    auto next = [&x] { return (x = x * 1664525u + 1013904223u) >> 8; };
    for (int32_t i = 0; i < count; ++i) {
        // Centre x falls in 170 to 469.999 and centre y in 90 to 389.999, in steps of 0.001.
        const double cx = 170.0 + (next() % 300000) / 1000.0;
        const double cy = 90.0 + (next() % 300000) / 1000.0;
        const double length = 10.0 + (next() % 50000) / 1000.0;
        const double angle = (next() % 62832) / 10000.0;
        // Half the length along each axis, so the endpoints sit symmetric about the centre: length
        // 20 at angle 0 gives dx 10, dy 0 and endpoints cx−10 and cx+10.
        const double dx = std::cos(angle) * length / 2, dy = std::sin(angle) * length / 2;
        lines.push_back(
            {static_cast<Fixed>((cx - dx) * 65536), static_cast<Fixed>((cy - dy) * 65536),
             static_cast<Fixed>((cx + dx) * 65536), static_cast<Fixed>((cy + dy) * 65536)});
    }
    return lines;
}

void BM_draw_aa_line(benchmark::State& state) {
    // Static, so lines from every run build up on the same frame.
    static std::vector<Pixel> frame(frame_pixels, 0x00414C51);
    const std::vector<Line> lines = make_lines(1500);
    for (auto _ : state) {
        for (const Line& l : lines) draw_aa_line(frame.data(), l.x0, l.y0, l.x1, l.y1);
        benchmark::ClobberMemory();
    }
    // One item per line drawn, so the reported rate is lines per second.
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) *
                            static_cast<int64_t>(lines.size()));
}
BENCHMARK(BM_draw_aa_line);

}  // namespace

BENCHMARK_MAIN();
