// The span operations four pixels at a time in 128-bit registers. SSE2 is
// part of every x86-64 processor, so this path needs no check.
#include <emmintrin.h>

#include <cstdint>
#include <cstring>

#include "raster/span_paths.h"

namespace {

using Vec = __m128i;
constexpr int32_t lanes = 4;

inline Vec load(const Pixel* p) { return _mm_loadu_si128(reinterpret_cast<const Vec*>(p)); }
inline void store(Pixel* p, Vec v) { _mm_storeu_si128(reinterpret_cast<Vec*>(p), v); }

// A short tail goes through a whole-vector buffer so that no byte outside
// the span is read or written.
inline Vec load_partial(const Pixel* p, int32_t n) {
    Pixel buffer[lanes] = {};
    std::memcpy(buffer, p, static_cast<size_t>(n) * sizeof(Pixel));
    return load(buffer);
}
inline void store_partial(Pixel* p, Vec v, int32_t n) {
    Pixel buffer[lanes];
    store(buffer, v);
    std::memcpy(p, buffer, static_cast<size_t>(n) * sizeof(Pixel));
}

inline Vec interleave_low(Vec a, Vec b) { return _mm_unpacklo_epi8(a, b); }
inline Vec interleave_high(Vec a, Vec b) { return _mm_unpackhi_epi8(a, b); }
inline Vec narrow(Vec low, Vec high) { return _mm_packus_epi16(low, high); }
inline Vec add16(Vec a, Vec b) { return _mm_add_epi16(a, b); }
inline Vec sub16(Vec a, Vec b) { return _mm_sub_epi16(a, b); }
inline Vec mul16(Vec a, Vec b) { return _mm_mullo_epi16(a, b); }
inline Vec shr8(Vec a) { return _mm_srli_epi16(a, 8); }
inline Vec adds_u16(Vec a, Vec b) { return _mm_adds_epu16(a, b); }
inline Vec subs_u16(Vec a, Vec b) { return _mm_subs_epu16(a, b); }
inline Vec adds_u8(Vec a, Vec b) { return _mm_adds_epu8(a, b); }
inline Vec subs_u8(Vec a, Vec b) { return _mm_subs_epu8(a, b); }
inline Vec splat16(int32_t v) { return _mm_set1_epi16(static_cast<int16_t>(v)); }
inline Vec splat8(int32_t v) { return _mm_set1_epi8(static_cast<char>(v)); }
inline Vec splat32(uint32_t v) { return _mm_set1_epi32(static_cast<int>(v)); }
inline Vec splat64(uint64_t v) { return _mm_set1_epi64x(static_cast<int64_t>(v)); }
inline Vec keep_inked(Vec source, Vec blended, Vec destination) {
    const Vec bare = _mm_cmpeq_epi32(
        _mm_and_si128(source, _mm_set1_epi32(static_cast<int>(0xFF000000u))), _mm_setzero_si128());
    return _mm_or_si128(_mm_and_si128(bare, destination), _mm_andnot_si128(bare, blended));
}

#include "raster/span_vector_kernels.h"

}  // namespace

const SpanPath span_path_sse2 = {"sse2", blend, blend_inked, add_weighted, subtract_weighted,
                                 darken, add};
