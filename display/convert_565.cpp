// 16-bit 5-6-5 displays, red high or red low.
#include <emmintrin.h>

#include "display/convert_pixel.h"
#include "display/converters.h"

namespace {

// Each 32-bit lane becomes its 16-bit value in the low half; the value is
// sign-extended so that the signed pack keeps it bit for bit.
__m128i narrow_lanes(__m128i values) { return _mm_srai_epi32(_mm_slli_epi32(values, 16), 16); }

__m128i rgb565_lanes(__m128i p) {
    const __m128i green_blue = _mm_srli_epi32(
        _mm_or_si128(_mm_and_si128(p, _mm_set1_epi32(0xFC00)),
                     _mm_slli_epi32(_mm_and_si128(p, _mm_set1_epi32(0xF8)), 2)),
        5);
    const __m128i red = _mm_srli_epi32(_mm_and_si128(p, _mm_set1_epi32(0xF80000)), 8);
    return narrow_lanes(_mm_or_si128(green_blue, red));
}

__m128i bgr565_lanes(__m128i p) {
    const __m128i green_red = _mm_srli_epi32(
        _mm_or_si128(_mm_and_si128(p, _mm_set1_epi32(0xFC00)),
                     _mm_srli_epi32(_mm_and_si128(p, _mm_set1_epi32(0xF80000)), 14)),
        5);
    const __m128i blue = _mm_slli_epi32(_mm_and_si128(p, _mm_set1_epi32(0xF8)), 8);
    return narrow_lanes(_mm_or_si128(green_red, blue));
}

// Blocks of four pixels (eight bytes out), two blocks per step while two
// remain, then the count mod 4 pixels one at a time.
template <__m128i (*lanes)(__m128i), uint16_t (*pack)(Pixel)>
void convert_16(const Pixel* source, void* destination, int32_t count) {
    uint8_t* out = static_cast<uint8_t*>(destination);
    int32_t blocks = count > 0 ? count / 4 : 0;
    for (; blocks >= 2; blocks -= 2, source += 8, out += 16) {
        const __m128i a = lanes(_mm_loadu_si128(reinterpret_cast<const __m128i*>(source)));
        const __m128i b = lanes(_mm_loadu_si128(reinterpret_cast<const __m128i*>(source + 4)));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out), _mm_packs_epi32(a, b));
    }
    if (blocks == 1) {
        const __m128i a = lanes(_mm_loadu_si128(reinterpret_cast<const __m128i*>(source)));
        _mm_storel_epi64(reinterpret_cast<__m128i*>(out), _mm_packs_epi32(a, a));
        source += 4;
        out += 8;
    }
    for (int32_t i = 0; i < (count > 0 ? count % 4 : 0); ++i) store_u16(out + 2 * i, pack(source[i]));
}

}  // namespace

void convert_rgb565(const Pixel* source, void* destination, int32_t count) {
    convert_16<rgb565_lanes, pack_rgb565>(source, destination, count);
}

void convert_bgr565(const Pixel* source, void* destination, int32_t count) {
    convert_16<bgr565_lanes, pack_bgr565>(source, destination, count);
}
