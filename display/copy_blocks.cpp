// The copy under convert_xrgb32: whole 64-byte blocks, then single bytes.
// x86-64 vector builds only; NEON builds take converters_neon.cpp.
#if QUORVEL_SIMD_X86
#include <emmintrin.h>

#include <cstdint>

#include "display/converters.h"

void copy_blocks(void* destination, const void* source, size_t byte_count) {
    uint8_t* out = static_cast<uint8_t*>(destination);
    const uint8_t* in = static_cast<const uint8_t*>(source);
    // Each block is read whole before any of it is written; source and
    // destination never overlap, so this is a plain copy.
    for (; byte_count >= 64; byte_count -= 64, in += 64, out += 64) {
        const __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i*>(in));
        const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(in + 16));
        const __m128i c = _mm_loadu_si128(reinterpret_cast<const __m128i*>(in + 32));
        const __m128i d = _mm_loadu_si128(reinterpret_cast<const __m128i*>(in + 48));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out), a);
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out + 16), b);
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out + 32), c);
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out + 48), d);
    }
    for (; byte_count > 0; --byte_count) *out++ = *in++;
}

#endif  // QUORVEL_SIMD_X86
