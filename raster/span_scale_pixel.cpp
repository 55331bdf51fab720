// One pixel scaled by n/256, every byte alike and without rounding.
#include "raster/span.h"

Pixel scale_pixel(Pixel pixel, int32_t factor) {
    // Only the low 16 bits of the factor count; the product keeps its low
    // 16 bits per byte, which is exact for the factors 0..256 callers use.
    const uint32_t f = static_cast<uint32_t>(factor) & 0xFFFF;
    Pixel out = 0;
    for (int c = 0; c < 4; ++c) {
        const uint32_t p = (pixel >> (8 * c)) & 0xFF;
        out |= (((p * f) & 0xFFFF) >> 8) << (8 * c);
    }
    return out;
}
