// Anti-aliased white lines: two pixels per step along the major axis, each
// brightened toward white by its share of the coverage.
#include "raster/aa_line.h"

#include "raster/aa_line_walk.h"

void plot_coverage(Pixel* frame, int32_t x, int32_t y, int32_t coverage) {
    // Unsigned comparison: negative coordinates fall outside as well.
    if (static_cast<uint32_t>(x) >= static_cast<uint32_t>(frame_width) ||
        static_cast<uint32_t>(y) >= static_cast<uint32_t>(frame_height)) {
        return;
    }
    // The same result as a one-pixel span_blend toward 0x00FFFFFF with weight
    // k: colour bytes move by ((255 - d)·k + 128) >> 8, the top byte (source
    // 0, no rounding) shrinks to d·(256 - k) >> 8.
    const uint32_t k = (static_cast<uint32_t>(coverage) >> 8) & 0xFF;
    Pixel& pixel = frame[y * frame_width + x];
    Pixel out = 0;
    for (int c = 0; c < 3; ++c) {
        const uint32_t d = (pixel >> (8 * c)) & 0xFF;
        out |= (d + (((255 - d) * k + 128) >> 8)) << (8 * c);
    }
    out |= (((pixel >> 24) * (256 - k)) >> 8) << 24;
    pixel = out;
}

void draw_aa_line(Pixel* frame, Fixed x0, Fixed y0, Fixed x1, Fixed y1) {
    walk_aa_line(x0, y0, x1, y1, [frame](int32_t x, int32_t y, int32_t coverage) {
        plot_coverage(frame, x, y, coverage);
    });
}
