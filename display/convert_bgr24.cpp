// 24-bit displays with red in the first byte.
// x86-64 vector builds only; NEON builds take converters_neon.cpp.
#if QUORVEL_SIMD_X86
#include "display/convert_pack24.h"
#include "display/convert_paths.h"
#include "display/convert_pixel.h"

// Blocks of four pixels, then count mod 4 one at a time; both give the bytes
// R, G, B per pixel.
void convert_bgr24_sse2(const Pixel* source, void* destination, int32_t count) {
    uint8_t* out = static_cast<uint8_t*>(destination);
    for (int32_t i = convert_blocks_bgr24_sse2(source, out, count); i < count; ++i) {
        store_bgr24(out + 3 * i, source[i]);
    }
}

void convert_bgr24_ssse3(const Pixel* source, void* destination, int32_t count) {
    uint8_t* out = static_cast<uint8_t*>(destination);
    for (int32_t i = convert_blocks_bgr24_ssse3(source, out, count); i < count; ++i) {
        store_bgr24(out + 3 * i, source[i]);
    }
}

void convert_bgr24(const Pixel* source, void* destination, int32_t count) {
    static const bool shuffle = __builtin_cpu_supports("ssse3");
    (shuffle ? convert_bgr24_ssse3 : convert_bgr24_sse2)(source, destination, count);
}

#endif  // QUORVEL_SIMD_X86
