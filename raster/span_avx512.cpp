// The span operations sixteen pixels at a time in 512-bit registers, for
// processors with AVX-512 F and BW (checked before this path is ever called).
#include <immintrin.h>

#include <cstdint>

#include "raster/simd_target.h"
#include "raster/span_paths.h"

// Everything defined from here on may use AVX-512; it all has internal
// linkage, so none of it can stand in for a narrower path's code.
QUORVEL_TARGET_BEGIN("avx512f,avx512bw")

namespace {

using Vec = __m512i;
constexpr int32_t lanes = 16;

inline Vec load(const Pixel* p) { return _mm512_loadu_si512(p); }
inline void store(Pixel* p, Vec v) { _mm512_storeu_si512(p, v); }

// Masked moves touch only the pixels inside the span.
inline __mmask16 tail_mask(int32_t n) { return static_cast<__mmask16>((1u << n) - 1); }
inline Vec load_partial(const Pixel* p, int32_t n) {
    return _mm512_maskz_loadu_epi32(tail_mask(n), p);
}
inline void store_partial(Pixel* p, Vec v, int32_t n) {
    _mm512_mask_storeu_epi32(p, tail_mask(n), v);
}

inline Vec interleave_low(Vec a, Vec b) { return _mm512_unpacklo_epi8(a, b); }
inline Vec interleave_high(Vec a, Vec b) { return _mm512_unpackhi_epi8(a, b); }
inline Vec narrow(Vec low, Vec high) { return _mm512_packus_epi16(low, high); }
inline Vec add16(Vec a, Vec b) { return _mm512_add_epi16(a, b); }
inline Vec sub16(Vec a, Vec b) { return _mm512_sub_epi16(a, b); }
inline Vec mul16(Vec a, Vec b) { return _mm512_mullo_epi16(a, b); }
inline Vec shr8(Vec a) { return _mm512_srli_epi16(a, 8); }
inline Vec adds_u16(Vec a, Vec b) { return _mm512_adds_epu16(a, b); }
inline Vec subs_u16(Vec a, Vec b) { return _mm512_subs_epu16(a, b); }
inline Vec adds_u8(Vec a, Vec b) { return _mm512_adds_epu8(a, b); }
inline Vec subs_u8(Vec a, Vec b) { return _mm512_subs_epu8(a, b); }
inline Vec splat16(int32_t v) { return _mm512_set1_epi16(static_cast<int16_t>(v)); }
inline Vec splat8(int32_t v) { return _mm512_set1_epi8(static_cast<char>(v)); }
inline Vec splat32(uint32_t v) { return _mm512_set1_epi32(static_cast<int>(v)); }
inline Vec splat64(uint64_t v) { return _mm512_set1_epi64(static_cast<long long>(v)); }
inline Vec keep_inked(Vec source, Vec blended, Vec destination) {
    const __mmask16 inked =
        _mm512_test_epi32_mask(source, _mm512_set1_epi32(static_cast<int>(0xFF000000u)));
    return _mm512_mask_mov_epi32(destination, inked, blended);
}

#include "raster/span_vector_kernels.h"

}  // namespace

QUORVEL_TARGET_END

const SpanPath span_path_avx512 = {"avx512bw",        blend,  blend_inked, add_weighted,
                                   subtract_weighted, darken, add};
