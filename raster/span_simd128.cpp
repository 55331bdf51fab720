// The span operations four pixels at a time in WebAssembly's 128-bit SIMD
// (wasm_simd128.h). Only the web build that the page picks where the
// browser validates SIMD instructions compiles this file (with -msimd128),
// so the path needs no check of its own: a browser without them never
// loads that build.
#include <wasm_simd128.h>

#include <cstdint>
#include <cstring>

#include "raster/span_paths.h"

namespace {

using Vec = v128_t;
constexpr int32_t lanes = 4;

inline Vec load(const Pixel* p) { return wasm_v128_load(p); }
inline void store(Pixel* p, Vec v) { wasm_v128_store(p, v); }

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

// Bytes of a and b alternating, from the low or the high half: on this
// little-endian machine the 16-bit lanes a + (b << 8).
inline Vec interleave_low(Vec a, Vec b) {
    return wasm_i8x16_shuffle(a, b, 0, 16, 1, 17, 2, 18, 3, 19, 4, 20, 5, 21, 6, 22, 7, 23);
}
inline Vec interleave_high(Vec a, Vec b) {
    return wasm_i8x16_shuffle(a, b, 8, 24, 9, 25, 10, 26, 11, 27, 12, 28, 13, 29, 14, 30, 15, 31);
}
// Signed 16-bit lanes to unsigned bytes with saturation, low half first.
inline Vec narrow(Vec low, Vec high) { return wasm_u8x16_narrow_i16x8(low, high); }
inline Vec add16(Vec a, Vec b) { return wasm_i16x8_add(a, b); }
inline Vec sub16(Vec a, Vec b) { return wasm_i16x8_sub(a, b); }
inline Vec mul16(Vec a, Vec b) { return wasm_i16x8_mul(a, b); }
inline Vec shr8(Vec a) { return wasm_u16x8_shr(a, 8); }
inline Vec adds_u16(Vec a, Vec b) { return wasm_u16x8_add_sat(a, b); }
inline Vec subs_u16(Vec a, Vec b) { return wasm_u16x8_sub_sat(a, b); }
inline Vec adds_u8(Vec a, Vec b) { return wasm_u8x16_add_sat(a, b); }
inline Vec subs_u8(Vec a, Vec b) { return wasm_u8x16_sub_sat(a, b); }
inline Vec splat16(int32_t v) { return wasm_i16x8_splat(static_cast<int16_t>(v)); }
inline Vec splat8(int32_t v) { return wasm_i8x16_splat(static_cast<int8_t>(v)); }
inline Vec splat32(uint32_t v) { return wasm_i32x4_splat(static_cast<int32_t>(v)); }
inline Vec splat64(uint64_t v) { return wasm_i64x2_splat(static_cast<int64_t>(v)); }
// The blend where the source pixel's top byte is non-zero, else the
// destination pixel as it was.
inline Vec keep_inked(Vec source, Vec blended, Vec destination) {
    const Vec bare = wasm_i32x4_eq(wasm_v128_and(source, wasm_i32x4_splat(int32_t(0xFF000000u))),
                                   wasm_i32x4_splat(0));
    return wasm_v128_bitselect(destination, blended, bare);
}

#include "raster/span_vector_kernels.h"

}  // namespace

const SpanPath span_path_simd128 = {"simd128",         blend,  blend_inked, add_weighted,
                                    subtract_weighted, darken, add};
