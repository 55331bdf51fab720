// Every converter one pixel at a time: the path of builds without SIMD, and
// the plain reading of the layout table that the block paths must agree with.
#include <cstring>

#include "display/convert_paths.h"
#include "display/convert_pixel.h"

namespace {

template <uint16_t (*pack)(Pixel)>
void convert_16(const Pixel* source, void* destination, int32_t count) {
    uint8_t* out = static_cast<uint8_t*>(destination);
    for (int32_t i = 0; i < count; ++i) store_u16(out + 2 * i, pack(source[i]));
}

template <void (*store)(uint8_t*, Pixel)>
void convert_24(const Pixel* source, void* destination, int32_t count) {
    uint8_t* out = static_cast<uint8_t*>(destination);
    for (int32_t i = 0; i < count; ++i) store(out + 3 * i, source[i]);
}

}  // namespace

#if !QUORVEL_SIMD_X86
void copy_blocks(void* destination, const void* source, size_t byte_count) {
    if (byte_count > 0) std::memcpy(destination, source, byte_count);
}
#endif

void convert_xrgb32_scalar(const Pixel* source, void* destination, int32_t count) {
    if (count > 0) std::memcpy(destination, source, static_cast<size_t>(count) * sizeof(Pixel));
}

void convert_xbgr32_scalar(const Pixel* source, void* destination, int32_t count) {
    uint8_t* out = static_cast<uint8_t*>(destination);
    for (int32_t i = 0; i < count; ++i) store_u32(out + 4 * i, pack_xbgr32(source[i]));
}

void convert_rgb24_scalar(const Pixel* source, void* destination, int32_t count) {
    convert_24<store_rgb24>(source, destination, count);
}

void convert_bgr24_scalar(const Pixel* source, void* destination, int32_t count) {
    convert_24<store_bgr24>(source, destination, count);
}

void convert_rgb565_scalar(const Pixel* source, void* destination, int32_t count) {
    convert_16<pack_rgb565>(source, destination, count);
}

void convert_bgr565_scalar(const Pixel* source, void* destination, int32_t count) {
    convert_16<pack_bgr565>(source, destination, count);
}

void convert_rgb555_scalar(const Pixel* source, void* destination, int32_t count) {
    convert_16<pack_rgb555>(source, destination, count);
}

void convert_bgr555_scalar(const Pixel* source, void* destination, int32_t count) {
    convert_16<pack_bgr555>(source, destination, count);
}
