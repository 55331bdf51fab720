// The 24-bit converters in plain SSE2: the lanes are masked and shifted
// together.
#include <emmintrin.h>

#include <cstdint>
#include <cstring>

#include "display/convert_paths.h"
#include "display/convert_pixel.h"
#include "display/convert_swap.h"

namespace {

// Each 64-bit half holds two lanes; the upper one moves down 8 bits over the
// lower one's dropped top byte, giving six bytes per half, and the upper
// half's six bytes then follow the lower's.
__m128i pack_three_bytes(__m128i lanes) {
    const __m128i rgb = _mm_and_si128(lanes, _mm_set1_epi32(0x00FFFFFF));
    const __m128i low_lane = _mm_and_si128(rgb, _mm_set1_epi64x(0x00000000FFFFFFFFll));
    const __m128i high_lane =
        _mm_and_si128(_mm_srli_epi64(rgb, 8), _mm_set1_epi64x(0x0000FFFFFF000000ll));
    const __m128i halves = _mm_or_si128(low_lane, high_lane);
    return _mm_or_si128(_mm_move_epi64(halves), _mm_slli_si128(_mm_srli_si128(halves, 8), 6));
}

__m128i pack_rgb24(__m128i p) { return pack_three_bytes(p); }

// Red and blue change places inside each lane first.
__m128i pack_bgr24(__m128i p) { return pack_three_bytes(swap_red_blue_lanes(p)); }

#include "display/convert_24_kernels.h"

}  // namespace

void convert_rgb24_sse2(const Pixel* source, void* destination, int32_t count) {
    rgb24(source, destination, count);
}

void convert_bgr24_sse2(const Pixel* source, void* destination, int32_t count) {
    bgr24(source, destination, count);
}
