// Each pixel-format converter over one 640×480 frame, row by row as the
// presenter calls it, against a plain memcpy of one frame.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <iterator>
#include <vector>

#include "bench/ratio_reporter.h"
#include "display/convert_paths.h"
#include "display/converters.h"

namespace {

// Source for every registered converter, filled in main before any benchmark runs.
std::vector<Pixel> frame(frame_pixels);
// Four bytes per pixel fits the widest layout; 3- and 2-byte layouts write only the front of it.
std::vector<uint8_t> surface(frame_pixels * 4);

struct Layout {
    const char* name;
    PixelConverter convert;
    // Output bytes per pixel, used as the row stride into surface.
    int32_t bytes;
};

const Layout layouts[] = {
    {"convert_xrgb32", convert_xrgb32, 4}, {"convert_xbgr32", convert_xbgr32, 4},
    {"convert_rgb24", convert_rgb24, 3},   {"convert_bgr24", convert_bgr24, 3},
    {"convert_rgb565", convert_rgb565, 2}, {"convert_bgr565", convert_bgr565, 2},
    {"convert_rgb555", convert_rgb555, 2}, {"convert_bgr555", convert_bgr555, 2},
};

}  // namespace

int main(int argc, char** argv) {
    uint32_t x = 2002;
    // Each pixel takes the next generator value, so all four bytes vary from pixel to pixel.
    for (Pixel& p : frame) p = x = x * 1664525u + 1013904223u;
    register_memcpy_frame(surface.data(), frame.data(), frame_pixels * sizeof(Pixel));
    std::vector<Layout> runs(std::begin(layouts), std::end(layouts));
    // Converters with more than one instruction-set variant: each of them too.
    for (int32_t v = 0; v < converter_variant_count(); ++v) {
        const ConverterVariant& variant = converter_variant_at(v);
        runs.push_back({variant.name, variant.convert, variant.bytes_per_pixel});
    }
    for (const Layout& layout : runs) {
        // The layout is captured by value, so each benchmark keeps its own name, converter and
        // stride.
        benchmark::RegisterBenchmark(layout.name, [layout](benchmark::State& state) {
            for (auto _ : state) {
                for (int32_t y = 0; y < frame_height; ++y) {
                    // Row y begins y * frame_width pixels into the frame and y * frame_width *
                    // bytes into surface; with 2 bytes, row 3 begins at 6 * frame_width bytes.
                    layout.convert(frame.data() + y * frame_width,
                                   surface.data() + y * frame_width * layout.bytes, frame_width);
                }
                benchmark::ClobberMemory();
            }
            // Counted as four bytes per source pixel for every layout, so rates compare on input,
            // not output size.
            state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * frame_pixels * 4);
        });
    }
    return run_with_ratios(argc, argv);
}
