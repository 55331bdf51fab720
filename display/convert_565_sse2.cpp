// 16-bit 5-6-5 displays, red high or red low.
// x86-64 vector builds only; NEON builds take converters_neon.cpp.
#if QUORVEL_SIMD_X86
#include <emmintrin.h>

#include "display/convert_paths.h"
#include "display/convert_pixel.h"

namespace {

// One block path for both layouts, eight times the 16-bit value in each
// 32-bit lane: blue (low half) and red (high half) keep their top five bits
// and one 16-bit multiply-add puts one at bit 0 and the other at bit 11
// (factors 1 and 0x800, or the reverse); green's top six bits move to bit 6.
// Shifting left by 13 and arithmetically right by 16 divides by 8 and
// sign-extends the 16-bit value, so the signed pack keeps it bit for bit.
__m128i lanes_565(__m128i p, __m128i factors) {
    const __m128i blue_red = _mm_madd_epi16(_mm_and_si128(p, _mm_set1_epi32(0x00F800F8)), factors);
    const __m128i green = _mm_srli_epi32(_mm_and_si128(p, _mm_set1_epi32(0xFC00)), 2);
    return _mm_srai_epi32(_mm_slli_epi32(_mm_or_si128(blue_red, green), 13), 16);
}

__m128i load_four(const Pixel* p) { return _mm_loadu_si128(reinterpret_cast<const __m128i*>(p)); }

// Blocks of four pixels (eight bytes out), two blocks per step while two
// remain, then the count mod 4 pixels one at a time in the converter's own
// layout.
void convert_565(const Pixel* source, void* destination, int32_t count, __m128i factors,
                 uint16_t (*pack)(Pixel)) {
    uint8_t* out = static_cast<uint8_t*>(destination);
    int32_t blocks = count > 0 ? count / 4 : 0;
    for (; blocks >= 2; blocks -= 2, source += 8, out += 16) {
        const __m128i a = lanes_565(load_four(source), factors);
        const __m128i b = lanes_565(load_four(source + 4), factors);
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out), _mm_packs_epi32(a, b));
    }
    if (blocks == 1) {
        const __m128i a = lanes_565(load_four(source), factors);
        _mm_storel_epi64(reinterpret_cast<__m128i*>(out), _mm_packs_epi32(a, a));
        source += 4;
        out += 8;
    }
    for (int32_t i = 0; i < (count > 0 ? count % 4 : 0); ++i)
        store_u16(out + 2 * i, pack(source[i]));
}

}  // namespace

void convert_rgb565_sse2(const Pixel* source, void* destination, int32_t count) {
    // Words 1, 0x800: blue stays low, red goes high.
    convert_565(source, destination, count, _mm_set1_epi32(0x08000001), pack_rgb565);
}

void convert_bgr565_sse2(const Pixel* source, void* destination, int32_t count) {
    // Words 0x800, 1: blue goes high, red stays low.
    convert_565(source, destination, count, _mm_set1_epi32(0x00010800), pack_bgr565);
}

#endif  // QUORVEL_SIMD_X86
