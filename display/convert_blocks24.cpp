// The block paths of the two 24-bit converters.
// x86-64 vector builds only.
#if QUORVEL_SIMD_X86
#include <emmintrin.h>
#include <tmmintrin.h>

#include "display/convert_pack24.h"
#include "display/convert_swap.h"

namespace {

// Plain SSE2: mask and shift the lanes together.
__m128i pack_rgb24_sse2(__m128i p) { return pack_three_bytes(p); }

// Red and blue change places inside each lane first.
__m128i pack_bgr24_sse2(__m128i p) { return pack_three_bytes(swap_red_blue_lanes(p)); }

// SSSE3: one byte shuffle picks the three bytes of each Pixel in the wanted
// order; index −1 clears the four bytes above.
__attribute__((target("ssse3"))) __m128i pack_rgb24_ssse3(__m128i p) {
    return _mm_shuffle_epi8(p, _mm_setr_epi8(0, 1, 2, 4, 5, 6, 8, 9, 10, 12, 13, 14, -1, -1, -1, -1));
}

__attribute__((target("ssse3"))) __m128i pack_bgr24_ssse3(__m128i p) {
    return _mm_shuffle_epi8(p, _mm_setr_epi8(2, 1, 0, 6, 5, 4, 10, 9, 8, 14, 13, 12, -1, -1, -1, -1));
}

}  // namespace

int32_t convert_blocks_rgb24_sse2(const Pixel* source, uint8_t* out, int32_t count) {
    QUORVEL_CONVERT_BLOCKS_24(pack_rgb24_sse2);
}

int32_t convert_blocks_bgr24_sse2(const Pixel* source, uint8_t* out, int32_t count) {
    QUORVEL_CONVERT_BLOCKS_24(pack_bgr24_sse2);
}

__attribute__((target("ssse3"))) int32_t convert_blocks_rgb24_ssse3(const Pixel* source,
                                                                     uint8_t* out, int32_t count) {
    QUORVEL_CONVERT_BLOCKS_24(pack_rgb24_ssse3);
}

__attribute__((target("ssse3"))) int32_t convert_blocks_bgr24_ssse3(const Pixel* source,
                                                                     uint8_t* out, int32_t count) {
    QUORVEL_CONVERT_BLOCKS_24(pack_bgr24_ssse3);
}

#endif  // QUORVEL_SIMD_X86
