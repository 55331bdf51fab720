// 32-bit displays with red in the low byte; the top byte is written as 0.
// x86-64 vector builds only; NEON builds take converters_neon.cpp.
#if QUORVEL_SIMD_X86
#include <emmintrin.h>

#include "display/convert_paths.h"
#include "display/convert_pixel.h"
#include "display/convert_swap.h"

// Four pixels per step in 128-bit registers, then the count mod 4 one at a
// time; both give the same 32-bit value per pixel.
void convert_xbgr32_sse2(const Pixel* source, void* destination, int32_t count) {
    uint8_t* out = static_cast<uint8_t*>(destination);
    int32_t i = 0;
    for (; count - i >= 4; i += 4) {
        const __m128i p = _mm_loadu_si128(reinterpret_cast<const __m128i*>(source + i));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out + 4 * i), swap_red_blue_lanes(p));
    }
    for (; i < count; ++i) store_u32(out + 4 * i, pack_xbgr32(source[i]));
}

#endif  // QUORVEL_SIMD_X86
