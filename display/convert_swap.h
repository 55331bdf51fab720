#pragma once
// Red and blue change places inside each 32-bit lane and the top byte becomes
// 0: four Pixels turned into the 32-bit values R + (G << 8) + (B << 16).
#include <emmintrin.h>

inline __m128i swap_red_blue_lanes(__m128i p) {
    return _mm_or_si128(_mm_or_si128(_mm_and_si128(p, _mm_set1_epi32(0x0000FF00)),
                                     _mm_and_si128(_mm_srli_epi32(p, 16), _mm_set1_epi32(0xFF))),
                        _mm_slli_epi32(_mm_and_si128(p, _mm_set1_epi32(0xFF)), 16));
}
