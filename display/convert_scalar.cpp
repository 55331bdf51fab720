// The converters one pixel at a time, straight from the layout table in
// convert_pixel.h.
#include "display/convert_scalar.h"

#include <cstring>

#include "display/convert_pixel.h"

namespace {

// The destination pixel of one layout, stored at its place in the row.
using StorePixel = void (*)(uint8_t* out, Pixel p);

// The Pixel at index i goes to byte offset bytes * i, so bytes must equal the width that store
// writes. For rgb24, index 2 fills bytes 6 to 8. A count of zero or less writes nothing.
template <StorePixel store, int32_t bytes>
void convert_each(const Pixel* source, void* destination, int32_t count) {
    // Offsets are byte counts into a row with no alignment promise. The stores go through memcpy
    // or single bytes.
    uint8_t* out = static_cast<uint8_t*>(destination);
    for (int32_t i = 0; i < count; ++i) store(out + bytes * i, source[i]);
}

// Writes the Pixel's 32-bit value as it is, in the machine's byte order.
void store_xrgb32(uint8_t* out, Pixel p) { store_u32(out, p); }
// pack_xbgr32 moves red to the low byte and blue to the third byte, and leaves the top byte zero.
void store_xbgr32(uint8_t* out, Pixel p) { store_u32(out, pack_xbgr32(p)); }
// The 16-bit layouts keep each channel's top bits and store low byte first through store_u16.
void store_rgb565(uint8_t* out, Pixel p) { store_u16(out, pack_rgb565(p)); }
void store_bgr565(uint8_t* out, Pixel p) { store_u16(out, pack_bgr565(p)); }
void store_rgb555(uint8_t* out, Pixel p) { store_u16(out, pack_rgb555(p)); }
void store_bgr555(uint8_t* out, Pixel p) { store_u16(out, pack_bgr555(p)); }

}  // namespace

void convert_xrgb32_scalar(const Pixel* source, void* destination, int32_t count) {
    convert_each<store_xrgb32, 4>(source, destination, count);
}

void convert_xbgr32_scalar(const Pixel* source, void* destination, int32_t count) {
    convert_each<store_xbgr32, 4>(source, destination, count);
}

void convert_rgb24_scalar(const Pixel* source, void* destination, int32_t count) {
    convert_each<store_rgb24, 3>(source, destination, count);
}

void convert_bgr24_scalar(const Pixel* source, void* destination, int32_t count) {
    convert_each<store_bgr24, 3>(source, destination, count);
}

void convert_rgb565_scalar(const Pixel* source, void* destination, int32_t count) {
    convert_each<store_rgb565, 2>(source, destination, count);
}

void convert_bgr565_scalar(const Pixel* source, void* destination, int32_t count) {
    convert_each<store_bgr565, 2>(source, destination, count);
}

void convert_rgb555_scalar(const Pixel* source, void* destination, int32_t count) {
    convert_each<store_rgb555, 2>(source, destination, count);
}

void convert_bgr555_scalar(const Pixel* source, void* destination, int32_t count) {
    convert_each<store_bgr555, 2>(source, destination, count);
}

// Source and destination never overlap, so this is a plain copy.
void copy_blocks_scalar(void* destination, const void* source, size_t byte_count) {
    // A zero length skips the memcpy call entirely, so it is never called with an empty range.
    if (byte_count > 0) std::memcpy(destination, source, byte_count);
}
