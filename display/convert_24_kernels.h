#pragma once
// Four 32-bit lanes to twelve bytes: the three low bytes of each lane, in
// lane order. Shared by the two 24-bit converters.
#include <emmintrin.h>

#include <cstdint>
#include <cstring>

#include "raster/pixel.h"

// Each 64-bit half holds two lanes; the upper one moves down 8 bits over the
// lower one's dropped top byte, giving six bytes per half, and the upper
// half's six bytes then follow the lower's.
inline __m128i pack_three_bytes(__m128i lanes) {
    const __m128i rgb = _mm_and_si128(lanes, _mm_set1_epi32(0x00FFFFFF));
    const __m128i low_lane = _mm_and_si128(rgb, _mm_set1_epi64x(0x00000000FFFFFFFFll));
    const __m128i high_lane =
        _mm_and_si128(_mm_srli_epi64(rgb, 8), _mm_set1_epi64x(0x0000FFFFFF000000ll));
    const __m128i halves = _mm_or_si128(low_lane, high_lane);
    return _mm_or_si128(_mm_move_epi64(halves), _mm_slli_si128(_mm_srli_si128(halves, 8), 6));
}

// Four packed blocks (each twelve bytes, zero above) joined into three
// whole 16-byte stores: 48 bytes, sixteen pixels.
inline void store_four_blocks(uint8_t* out, __m128i a, __m128i b, __m128i c, __m128i d) {
    _mm_storeu_si128(reinterpret_cast<__m128i*>(out), _mm_or_si128(a, _mm_slli_si128(b, 12)));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(out + 16),
                     _mm_or_si128(_mm_srli_si128(b, 4), _mm_slli_si128(c, 8)));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(out + 32),
                     _mm_or_si128(_mm_srli_si128(c, 8), _mm_slli_si128(d, 4)));
}

// One block's twelve bytes, exactly.
inline void store_twelve(uint8_t* out, __m128i packed) {
    _mm_storel_epi64(reinterpret_cast<__m128i*>(out), packed);
    const uint32_t last = static_cast<uint32_t>(_mm_cvtsi128_si32(_mm_srli_si128(packed, 8)));
    std::memcpy(out + 8, &last, 4);
}

// Blocks of four pixels, four blocks per step while four remain, the other
// blocks one by one; `pack` turns four Pixels into their twelve bytes (zero
// above). Returns the number of pixels converted; the caller converts the
// count mod 4 others one at a time.
#define QUORVEL_CONVERT_BLOCKS_24(pack)                                                  \
    const int32_t blocks = count > 0 ? count / 4 : 0;                                   \
    int32_t b = 0;                                                                      \
    for (; blocks - b >= 4; b += 4) {                                                   \
        store_four_blocks(out + 12 * b, pack(load_four(source + 4 * b)),                \
                          pack(load_four(source + 4 * b + 4)),                          \
                          pack(load_four(source + 4 * b + 8)),                          \
                          pack(load_four(source + 4 * b + 12)));                        \
    }                                                                                   \
    for (; b < blocks; ++b) store_twelve(out + 12 * b, pack(load_four(source + 4 * b))); \
    return blocks * 4

inline __m128i load_four(const Pixel* p) { return _mm_loadu_si128(reinterpret_cast<const __m128i*>(p)); }

// The 24-bit block paths, in plain SSE2 and with SSSE3's byte shuffle.
int32_t convert_blocks_rgb24_sse2(const Pixel* source, uint8_t* out, int32_t count);
int32_t convert_blocks_bgr24_sse2(const Pixel* source, uint8_t* out, int32_t count);
int32_t convert_blocks_rgb24_ssse3(const Pixel* source, uint8_t* out, int32_t count);
int32_t convert_blocks_bgr24_ssse3(const Pixel* source, uint8_t* out, int32_t count);
