// 16-bit 5-5-5 displays, red high or red low; bit 15 stays 0.
// x86-64 vector builds only; NEON builds take converters_neon.cpp.
#if QUORVEL_SIMD_X86
#include <emmintrin.h>

#include "display/convert_paths.h"
#include "display/convert_pixel.h"

namespace {

// One block path for both layouts: blue (low half) and red (high half) are
// kept to their top five bits and moved into place by one 16-bit
// multiply-add whose factors decide which lands high; green is masked in
// place. Shifted down by 6 each value is below 0x8000, so the signed pack
// keeps it exactly.
__m128i lanes_555(__m128i p, __m128i factors) {
    const __m128i blue_red = _mm_madd_epi16(_mm_and_si128(p, _mm_set1_epi32(0x00F800F8)), factors);
    const __m128i green = _mm_and_si128(p, _mm_set1_epi32(0xF800));
    return _mm_srli_epi32(_mm_or_si128(blue_red, green), 6);
}

// Blocks of eight pixels (sixteen bytes out), then count mod 8 one at a time
// in the converter's own layout.
void convert_555(const Pixel* source, void* destination, int32_t count, __m128i factors,
                 uint16_t (*pack)(Pixel)) {
    uint8_t* out = static_cast<uint8_t*>(destination);
    const int32_t blocks = count > 0 ? count / 8 : 0;
    for (int32_t b = 0; b < blocks; ++b, source += 8, out += 16) {
        const __m128i low =
            lanes_555(_mm_loadu_si128(reinterpret_cast<const __m128i*>(source)), factors);
        const __m128i high =
            lanes_555(_mm_loadu_si128(reinterpret_cast<const __m128i*>(source + 4)), factors);
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out), _mm_packs_epi32(low, high));
    }
    for (int32_t i = 0; i < count - blocks * 8; ++i) store_u16(out + 2 * i, pack(source[i]));
}

}  // namespace

void convert_rgb555_sse2(const Pixel* source, void* destination, int32_t count) {
    // Words 8, 0x2000: blue times 8 stays low, red times 0x2000 goes high.
    convert_555(source, destination, count, _mm_set1_epi32(0x20000008), pack_rgb555);
}

void convert_bgr555_sse2(const Pixel* source, void* destination, int32_t count) {
    // Words 0x2000, 8: the same path with blue high and red low.
    convert_555(source, destination, count, _mm_set1_epi32(0x00082000), pack_bgr555);
}

#endif  // QUORVEL_SIMD_X86
