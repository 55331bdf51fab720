/*
 * Shrinks or enlarges a square RGBA picture with a box filter. For each output pixel it visits
 * every source pixel, weighting each by the area overlap works out in whole numbers. Alpha is the
 * area-weighted mean, and colour is weighted by area times alpha, so fully transparent source
 * pixels add nothing to the colour.
 */
#include "tools/icon_builder/icon_scale.h"

#include <algorithm>

namespace {

// How much of source cell [i, i+1) the output cell [o, o+1) covers, both
// measured in units of 1/(source_size * size) so that the sums stay exact.
int64_t overlap(int64_t i, int64_t o, int64_t source_size, int64_t size) {
    // Scaling cell i by size and cell o by source_size puts both on one grid. From 32 to 16,
    // source cell 1 is [16, 32) and output cell 0 is [0, 32), an overlap of 16; from 16 to 32,
    // output cell 1 lies inside source cell 0.
    const int64_t lo = std::max(i * size, o * source_size);
    const int64_t hi = std::min((i + 1) * size, (o + 1) * source_size);
    return hi > lo ? hi - lo : 0;
}

}  // namespace

std::vector<uint8_t> scale_icon(const uint8_t* rgba, int32_t source_size, int32_t size) {
    if (source_size <= 0 || size <= 0) return {};
    std::vector<uint8_t> out(static_cast<size_t>(size) * size * 4);
    for (int32_t oy = 0; oy < size; ++oy) {
        for (int32_t ox = 0; ox < size; ++ox) {
            int64_t area = 0, alpha = 0, colour[3] = {0, 0, 0};
            for (int32_t sy = 0; sy < source_size; ++sy) {
                const int64_t wy = overlap(sy, oy, source_size, size);
                if (wy == 0) continue;
                for (int32_t sx = 0; sx < source_size; ++sx) {
                    const int64_t wx = overlap(sx, ox, source_size, size);
                    if (wx == 0) continue;
                    const uint8_t* p = rgba + (static_cast<size_t>(sy) * source_size + sx) * 4;
                    const int64_t w = wx * wy;
                    area += w;
                    alpha += w * p[3];
                    for (int c = 0; c < 3; ++c) colour[c] += w * p[3] * p[c];
                }
            }
            uint8_t* q = out.data() + (static_cast<size_t>(oy) * size + ox) * 4;
            // Both divisions round to nearest by adding half the divisor. area is never 0, because
            // every output cell overlaps at least one source cell; colour falls back to 0 where
            // alpha sums to 0.
            q[3] = static_cast<uint8_t>((alpha + area / 2) / area);
            for (int c = 0; c < 3; ++c) {
                q[c] = alpha == 0 ? 0 : static_cast<uint8_t>((colour[c] + alpha / 2) / alpha);
            }
        }
    }
    return out;
}
