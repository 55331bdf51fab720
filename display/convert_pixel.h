#pragma once
// One pixel at a time in each destination layout: the tails of the block
// paths and the whole of the converters that have no block path. Narrowing a
// channel keeps its top bits; the source's top byte is ignored.
#include <cstdint>
#include <cstring>

#include "raster/pixel.h"

inline uint32_t pixel_red(Pixel p) { return (p >> 16) & 0xFF; }
inline uint32_t pixel_green(Pixel p) { return (p >> 8) & 0xFF; }
inline uint32_t pixel_blue(Pixel p) { return p & 0xFF; }

inline uint32_t pack_xbgr32(Pixel p) {
    return pixel_red(p) | (pixel_green(p) << 8) | (pixel_blue(p) << 16);
}
inline uint16_t pack_rgb565(Pixel p) {
    return static_cast<uint16_t>(((pixel_red(p) >> 3) << 11) | ((pixel_green(p) >> 2) << 5) |
                                 (pixel_blue(p) >> 3));
}
inline uint16_t pack_bgr565(Pixel p) {
    return static_cast<uint16_t>(((pixel_blue(p) >> 3) << 11) | ((pixel_green(p) >> 2) << 5) |
                                 (pixel_red(p) >> 3));
}
inline uint16_t pack_rgb555(Pixel p) {
    return static_cast<uint16_t>(((pixel_red(p) >> 3) << 10) | ((pixel_green(p) >> 3) << 5) |
                                 (pixel_blue(p) >> 3));
}
inline uint16_t pack_bgr555(Pixel p) {
    return static_cast<uint16_t>(((pixel_blue(p) >> 3) << 10) | ((pixel_green(p) >> 3) << 5) |
                                 (pixel_red(p) >> 3));
}

// Surface rows carry no alignment promise: every store goes through memcpy,
// and 16-bit values are stored low byte first (the machine's own order).
inline void store_u16(uint8_t* out, uint16_t v) { std::memcpy(out, &v, 2); }
inline void store_u32(uint8_t* out, uint32_t v) { std::memcpy(out, &v, 4); }

inline void store_rgb24(uint8_t* out, Pixel p) {
    out[0] = static_cast<uint8_t>(pixel_blue(p));
    out[1] = static_cast<uint8_t>(pixel_green(p));
    out[2] = static_cast<uint8_t>(pixel_red(p));
}
inline void store_bgr24(uint8_t* out, Pixel p) {
    out[0] = static_cast<uint8_t>(pixel_red(p));
    out[1] = static_cast<uint8_t>(pixel_green(p));
    out[2] = static_cast<uint8_t>(pixel_blue(p));
}
