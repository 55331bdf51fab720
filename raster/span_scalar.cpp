// The span operations one channel at a time: the plain reading of the
// per-channel formulas, and the path every wider one must agree with.
#include <cstdint>

#include "raster/span_paths.h"

namespace {

// Blue, green and red round to nearest; the top byte carries no colour and
// takes no rounding term.
constexpr uint32_t rounding[4] = {128, 128, 128, 0};

// Channel c counts up from blue at 0 to the top byte at 3; for example, c = 2 shifts by 16 to pick
// out red.
uint32_t channel(Pixel p, int c) { return (p >> (8 * c)) & 0xFF; }

void blend(Pixel* destination, const Pixel* source, int32_t count, int32_t weight) {
    // Only the low byte of the weight counts, so w is 0..255: w = 0 returns the destination
    // unchanged, and w = 255 stops just short of the source (d = 0, s = 255 gives (65025 + 128) >>
    // 8 = 254).
    const uint32_t w = static_cast<uint32_t>(weight) & 0xFF;
    for (int32_t i = 0; i < count; ++i) {
        Pixel out = 0;
        for (int c = 0; c < 4; ++c) {
            const uint32_t d = channel(destination[i], c), s = channel(source[i], c);
            // The sum is at most 255 * 256 + 128, so the shifted result always fits in one byte
            // with no clamp.
            out |= ((d * (256 - w) + s * w + rounding[c]) >> 8) << (8 * c);
        }
        destination[i] = out;
    }
}

void blend_inked(Pixel* destination, const Pixel* source, int32_t count, int32_t weight) {
    for (int32_t i = 0; i < count; ++i) {
        // Pixels whose top byte is zero are left as they were; the others are blended one pixel at
        // a time.
        if (source[i] >> 24) blend(destination + i, source + i, 1, weight);
    }
}

void add_weighted(Pixel* destination, const Pixel* source, int32_t count, int32_t weight) {
    const uint32_t w = static_cast<uint32_t>(weight) & 0xFF;
    for (int32_t i = 0; i < count; ++i) {
        Pixel out = 0;
        for (int c = 0; c < 4; ++c) {
            const uint32_t d = channel(destination[i], c), s = channel(source[i], c);
            // The weighted source adds at most 254, but the sum with d can exceed 255, so it is
            // clamped.
            uint32_t v = d + ((s * w + rounding[c]) >> 8);
            if (v > 255) v = 255;
            out |= v << (8 * c);
        }
        destination[i] = out;
    }
}

void subtract_weighted(Pixel* destination, const Pixel* source, int32_t count, int32_t weight) {
    const int32_t w = weight & 0xFF;
    for (int32_t i = 0; i < count; ++i) {
        Pixel out = 0;
        for (int c = 0; c < 4; ++c) {
            const int32_t d = static_cast<int32_t>(channel(destination[i], c));
            const int32_t s = static_cast<int32_t>(channel(source[i], c));
            // Signed arithmetic lets the result go negative, and it is then clamped to 0; d = 10,
            // s = 255, w = 255 gives 2560 - 65025 - 128, which is below 0, so 0.
            int32_t v = 256 * d - s * w - static_cast<int32_t>(rounding[c]);
            if (v < 0) v = 0;
            out |= static_cast<uint32_t>(v >> 8) << (8 * c);
        }
        destination[i] = out;
    }
}

void darken(Pixel* destination, int32_t count, int32_t amount) {
    const uint32_t a = static_cast<uint32_t>(amount) & 0xFF;
    for (int32_t i = 0; i < count; ++i) {
        Pixel out = 0;
        for (int c = 0; c < 4; ++c) {
            const uint32_t d = channel(destination[i], c);
            // Every channel, the top byte included, drops by the amount and stops at 0.
            out |= (d > a ? d - a : 0) << (8 * c);
        }
        destination[i] = out;
    }
}

void add(Pixel* destination, const Pixel* source, int32_t count) {
    for (int32_t i = 0; i < count; ++i) {
        Pixel out = 0;
        for (int c = 0; c < 4; ++c) {
            uint32_t v = channel(destination[i], c) + channel(source[i], c);
            if (v > 255) v = 255;
            out |= v << (8 * c);
        }
        destination[i] = out;
    }
}

}  // namespace

// The order must match SpanPath's fields.
const SpanPath span_path_scalar = {"scalar",          blend,  blend_inked, add_weighted,
                                   subtract_weighted, darken, add};
