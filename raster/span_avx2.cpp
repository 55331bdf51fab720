// The span operations eight pixels at a time in 256-bit registers, for
// processors with AVX2 (checked before this path is ever called).
#include <immintrin.h>

#include <cstdint>
#include <cstring>

#include "raster/simd_target.h"
#include "raster/span_paths.h"

// Everything defined from here on may use AVX2; it all has internal linkage,
// so none of it can stand in for a narrower path's code.
QUORVEL_TARGET_BEGIN("avx2")

namespace {

using Vec = __m256i;
constexpr int32_t lanes = 8;

inline Vec load(const Pixel* p) { return _mm256_loadu_si256(reinterpret_cast<const Vec*>(p)); }
inline void store(Pixel* p, Vec v) { _mm256_storeu_si256(reinterpret_cast<Vec*>(p), v); }

// Masked moves touch only the pixels inside the span.
inline __m256i tail_mask(int32_t n) {
    return _mm256_cmpgt_epi32(_mm256_set1_epi32(n), _mm256_setr_epi32(0, 1, 2, 3, 4, 5, 6, 7));
}
inline Vec load_partial(const Pixel* p, int32_t n) {
    return _mm256_maskload_epi32(reinterpret_cast<const int*>(p), tail_mask(n));
}
inline void store_partial(Pixel* p, Vec v, int32_t n) {
    _mm256_maskstore_epi32(reinterpret_cast<int*>(p), tail_mask(n), v);
}

inline Vec interleave_low(Vec a, Vec b) { return _mm256_unpacklo_epi8(a, b); }
inline Vec interleave_high(Vec a, Vec b) { return _mm256_unpackhi_epi8(a, b); }
inline Vec narrow(Vec low, Vec high) { return _mm256_packus_epi16(low, high); }
inline Vec add16(Vec a, Vec b) { return _mm256_add_epi16(a, b); }
inline Vec sub16(Vec a, Vec b) { return _mm256_sub_epi16(a, b); }
inline Vec mul16(Vec a, Vec b) { return _mm256_mullo_epi16(a, b); }
inline Vec shr8(Vec a) { return _mm256_srli_epi16(a, 8); }
inline Vec adds_u16(Vec a, Vec b) { return _mm256_adds_epu16(a, b); }
inline Vec subs_u16(Vec a, Vec b) { return _mm256_subs_epu16(a, b); }
inline Vec adds_u8(Vec a, Vec b) { return _mm256_adds_epu8(a, b); }
inline Vec subs_u8(Vec a, Vec b) { return _mm256_subs_epu8(a, b); }
inline Vec splat16(int32_t v) { return _mm256_set1_epi16(static_cast<int16_t>(v)); }
inline Vec splat8(int32_t v) { return _mm256_set1_epi8(static_cast<char>(v)); }
inline Vec splat32(uint32_t v) { return _mm256_set1_epi32(static_cast<int>(v)); }
inline Vec splat64(uint64_t v) { return _mm256_set1_epi64x(static_cast<int64_t>(v)); }
inline Vec keep_inked(Vec source, Vec blended, Vec destination) {
    const Vec bare = _mm256_cmpeq_epi32(
        _mm256_and_si256(source, _mm256_set1_epi32(static_cast<int>(0xFF000000u))),
        _mm256_setzero_si256());
    return _mm256_blendv_epi8(blended, destination, bare);
}

#include "raster/span_vector_kernels.h"

}  // namespace

QUORVEL_TARGET_END

const SpanPath span_path_avx2 = {"avx2", blend, blend_inked, add_weighted, subtract_weighted,
                                 darken, add};
