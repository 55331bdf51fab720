// The span operations four pixels at a time in 128-bit NEON registers, for
// arm64 processors that report Advanced SIMD (checked before this path is
// ever called).
#include <arm_neon.h>

#include <cstdint>
#include <cstring>

#include "raster/span_paths.h"

namespace {

// Bytes throughout; the 16-bit steps reinterpret the same register.
using Vec = uint8x16_t;
constexpr int32_t lanes = 4;

inline Vec load(const Pixel* p) { return vld1q_u8(reinterpret_cast<const uint8_t*>(p)); }
inline void store(Pixel* p, Vec v) { vst1q_u8(reinterpret_cast<uint8_t*>(p), v); }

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

inline uint16x8_t u16(Vec v) { return vreinterpretq_u16_u8(v); }
inline Vec u8(uint16x8_t v) { return vreinterpretq_u8_u16(v); }

// zip1 and zip2 alternate the bytes of the low and high halves, which on a
// little-endian machine gives the 16-bit lanes a + (b << 8).
inline Vec interleave_low(Vec a, Vec b) { return vzip1q_u8(a, b); }
inline Vec interleave_high(Vec a, Vec b) { return vzip2q_u8(a, b); }
// Signed 16-bit lanes to unsigned bytes with saturation, low half first.
inline Vec narrow(Vec low, Vec high) {
    return vcombine_u8(vqmovun_s16(vreinterpretq_s16_u8(low)),
                       vqmovun_s16(vreinterpretq_s16_u8(high)));
}
inline Vec add16(Vec a, Vec b) { return u8(vaddq_u16(u16(a), u16(b))); }
inline Vec sub16(Vec a, Vec b) { return u8(vsubq_u16(u16(a), u16(b))); }
inline Vec mul16(Vec a, Vec b) { return u8(vmulq_u16(u16(a), u16(b))); }
inline Vec shr8(Vec a) { return u8(vshrq_n_u16(u16(a), 8)); }
inline Vec adds_u16(Vec a, Vec b) { return u8(vqaddq_u16(u16(a), u16(b))); }
inline Vec subs_u16(Vec a, Vec b) { return u8(vqsubq_u16(u16(a), u16(b))); }
inline Vec adds_u8(Vec a, Vec b) { return vqaddq_u8(a, b); }
inline Vec subs_u8(Vec a, Vec b) { return vqsubq_u8(a, b); }
inline Vec splat16(int32_t v) { return u8(vdupq_n_u16(static_cast<uint16_t>(v))); }
inline Vec splat8(int32_t v) { return vdupq_n_u8(static_cast<uint8_t>(v)); }
inline Vec splat32(uint32_t v) { return vreinterpretq_u8_u32(vdupq_n_u32(v)); }
inline Vec splat64(uint64_t v) { return vreinterpretq_u8_u64(vdupq_n_u64(v)); }
// All ones in the pixels whose top byte is non-zero: those take the blend.
inline Vec keep_inked(Vec source, Vec blended, Vec destination) {
    const uint32x4_t inked = vtstq_u32(vreinterpretq_u32_u8(source), vdupq_n_u32(0xFF000000u));
    return vbslq_u8(vreinterpretq_u8_u32(inked), blended, destination);
}

#include "raster/span_vector_kernels.h"

}  // namespace

const SpanPath span_path_neon = {"neon", blend, blend_inked, add_weighted, subtract_weighted,
                                 darken, add};
