// 24-bit displays with blue in the first byte: the Pixel's three low bytes.
#include <emmintrin.h>

#include "display/convert_pixel.h"
#include "display/converters.h"

namespace {

// Four Pixels to twelve bytes. Each 64-bit half holds two Pixels; the upper
// one moves down 8 bits over the lower one's dropped top byte, giving six
// bytes per half, and the upper half's six bytes then follow the lower's.
__m128i pack_four(__m128i pixels) {
    const __m128i rgb = _mm_and_si128(pixels, _mm_set1_epi32(0x00FFFFFF));
    const __m128i low_pixel = _mm_and_si128(rgb, _mm_set1_epi64x(0x00000000FFFFFFFFll));
    const __m128i high_pixel = _mm_and_si128(_mm_srli_epi64(rgb, 8), _mm_set1_epi64x(0x0000FFFFFF000000ll));
    const __m128i halves = _mm_or_si128(low_pixel, high_pixel);
    return _mm_or_si128(_mm_move_epi64(halves), _mm_slli_si128(_mm_srli_si128(halves, 8), 6));
}

}  // namespace

void convert_rgb24(const Pixel* source, void* destination, int32_t count) {
    uint8_t* out = static_cast<uint8_t*>(destination);
    const int32_t blocks = count > 0 ? count / 4 : 0;
    for (int32_t b = 0; b < blocks; ++b, source += 4, out += 12) {
        const __m128i packed = pack_four(_mm_loadu_si128(reinterpret_cast<const __m128i*>(source)));
        if (b + 1 < blocks) {
            // The four spare bytes land where the next block writes anyway.
            _mm_storeu_si128(reinterpret_cast<__m128i*>(out), packed);
        } else {
            _mm_storel_epi64(reinterpret_cast<__m128i*>(out), packed);
            store_u32(out + 8, static_cast<uint32_t>(_mm_cvtsi128_si32(_mm_srli_si128(packed, 8))));
        }
    }
    for (int32_t i = 0; i < count - blocks * 4; ++i) store_rgb24(out + 3 * i, source[i]);
}
