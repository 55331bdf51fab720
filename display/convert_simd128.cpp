// The converters' block paths in WebAssembly's 128-bit SIMD: byte shuffles
// for the 32- and 24-bit layouts, per-pixel shifts and masks in 32-bit lanes
// narrowed to 16 bits for the 16-bit ones. Whole blocks first (16 pixels at
// 24 bits, 8 at 16 bits, 4 at 32 bits), then the last pixels through the
// scalar converter of the same layout.
#include "display/convert_simd128.h"

#include <wasm_simd128.h>

#include <cstring>

#include "display/convert_paths.h"
#include "display/converters.h"

namespace {

inline v128_t load(const Pixel* p) { return wasm_v128_load(p); }

// 32 bits with red in the low byte: bytes R, G, B, 0 from B, G, R, top.
void xbgr32_blocks(const Pixel* source, uint8_t* out, int32_t blocks) {
    const v128_t zero = wasm_i32x4_splat(0);
    for (int32_t b = 0; b < blocks; ++b) {
        const v128_t p = load(source + 4 * b);
        wasm_v128_store(out + 16 * b, wasm_i8x16_shuffle(p, zero, 2, 1, 0, 16, 6, 5, 4, 16, 10, 9,
                                                         8, 16, 14, 13, 12, 16));
    }
}

// 24 bits: sixteen Pixels (four vectors) give 48 bytes (three vectors); the
// three colour bytes of each Pixel in memory order (first, 1, last): 0, 1, 2
// for blue first, 2, 1, 0 for red first.
template <int first, int last>
void blocks_24(const Pixel* source, uint8_t* out, int32_t blocks) {
    constexpr int f = first, l = last;
    for (int32_t b = 0; b < blocks; ++b) {
        const Pixel* in = source + 16 * b;
        const v128_t p0 = load(in), p1 = load(in + 4), p2 = load(in + 8), p3 = load(in + 12);
        uint8_t* o = out + 48 * b;
        // pixels 0..4 and the first byte of pixel 5
        wasm_v128_store(o, wasm_i8x16_shuffle(p0, p1, f, 1, l, 4 + f, 5, 4 + l, 8 + f, 9, 8 + l,
                                              12 + f, 13, 12 + l, 16 + f, 17, 16 + l, 20 + f));
        // the rest of pixel 5, pixels 6..9 and two bytes of pixel 10
        wasm_v128_store(o + 16,
                        wasm_i8x16_shuffle(p1, p2, 5, 4 + l, 8 + f, 9, 8 + l, 12 + f, 13, 12 + l,
                                           16 + f, 17, 16 + l, 20 + f, 21, 20 + l, 24 + f, 25));
        // the last byte of pixel 10 and pixels 11..15
        wasm_v128_store(
            o + 32, wasm_i8x16_shuffle(p2, p3, 8 + l, 12 + f, 13, 12 + l, 16 + f, 17, 16 + l,
                                       20 + f, 21, 20 + l, 24 + f, 25, 24 + l, 28 + f, 29, 28 + l));
    }
}

// 16 bits: each Pixel's value formed in its 32-bit lane, two vectors of four
// narrowed to eight 16-bit words (the values fit, nothing saturates), stored
// low byte first as this little-endian machine keeps them.
using Pack = v128_t (*)(v128_t p);

inline v128_t bits(v128_t v, uint32_t mask) {
    return wasm_v128_and(v, wasm_i32x4_splat(static_cast<int32_t>(mask)));
}
// (R >> 3) << 11 | (G >> 2) << 5 | B >> 3
v128_t pack_rgb565(v128_t p) {
    return wasm_v128_or(
        wasm_v128_or(bits(wasm_u32x4_shr(p, 8), 0xF800), bits(wasm_u32x4_shr(p, 5), 0x7E0)),
        bits(wasm_u32x4_shr(p, 3), 0x1F));
}
// (B >> 3) << 11 | (G >> 2) << 5 | R >> 3
v128_t pack_bgr565(v128_t p) {
    return wasm_v128_or(
        wasm_v128_or(bits(wasm_i32x4_shl(p, 8), 0xF800), bits(wasm_u32x4_shr(p, 5), 0x7E0)),
        bits(wasm_u32x4_shr(p, 19), 0x1F));
}
// (R >> 3) << 10 | (G >> 3) << 5 | B >> 3
v128_t pack_rgb555(v128_t p) {
    return wasm_v128_or(
        wasm_v128_or(bits(wasm_u32x4_shr(p, 9), 0x7C00), bits(wasm_u32x4_shr(p, 6), 0x3E0)),
        bits(wasm_u32x4_shr(p, 3), 0x1F));
}
// (B >> 3) << 10 | (G >> 3) << 5 | R >> 3
v128_t pack_bgr555(v128_t p) {
    return wasm_v128_or(
        wasm_v128_or(bits(wasm_i32x4_shl(p, 7), 0x7C00), bits(wasm_u32x4_shr(p, 6), 0x3E0)),
        bits(wasm_u32x4_shr(p, 19), 0x1F));
}

template <Pack pack>
void blocks_16(const Pixel* source, uint8_t* out, int32_t blocks) {
    for (int32_t b = 0; b < blocks; ++b) {
        const Pixel* in = source + 8 * b;
        wasm_v128_store(out + 16 * b, wasm_u16x8_narrow_i32x4(pack(load(in)), pack(load(in + 4))));
    }
}

using Blocks = void (*)(const Pixel* source, uint8_t* out, int32_t blocks);

template <Blocks blocks, int32_t block, PixelConverter tail, int32_t bytes>
void convert(const Pixel* source, void* destination, int32_t count) {
    if (count <= 0) return;
    uint8_t* out = static_cast<uint8_t*>(destination);
    const int32_t whole = count / block;
    blocks(source, out, whole);
    const int32_t done = whole * block;
    if (done < count) tail(source + done, out + bytes * done, count - done);
}

}  // namespace

// Whole 64-byte blocks, each read whole before any of it is written, then
// the rest. Source and destination never overlap.
void convert_xrgb32_simd128(const Pixel* source, void* destination, int32_t count) {
    if (count <= 0) return;
    size_t byte_count = static_cast<size_t>(count) * sizeof(Pixel);
    uint8_t* out = static_cast<uint8_t*>(destination);
    const uint8_t* in = reinterpret_cast<const uint8_t*>(source);
    for (; byte_count >= 64; byte_count -= 64, in += 64, out += 64) {
        const v128_t a = wasm_v128_load(in), b = wasm_v128_load(in + 16);
        const v128_t c = wasm_v128_load(in + 32), d = wasm_v128_load(in + 48);
        wasm_v128_store(out, a);
        wasm_v128_store(out + 16, b);
        wasm_v128_store(out + 32, c);
        wasm_v128_store(out + 48, d);
    }
    if (byte_count > 0) std::memcpy(out, in, byte_count);
}

void convert_xbgr32_simd128(const Pixel* source, void* destination, int32_t count) {
    convert<xbgr32_blocks, 4, convert_xbgr32_scalar, 4>(source, destination, count);
}

void convert_rgb24_simd128(const Pixel* source, void* destination, int32_t count) {
    convert<blocks_24<0, 2>, 16, convert_rgb24_scalar, 3>(source, destination, count);
}

void convert_bgr24_simd128(const Pixel* source, void* destination, int32_t count) {
    convert<blocks_24<2, 0>, 16, convert_bgr24_scalar, 3>(source, destination, count);
}

void convert_rgb565_simd128(const Pixel* source, void* destination, int32_t count) {
    convert<blocks_16<pack_rgb565>, 8, convert_rgb565_scalar, 2>(source, destination, count);
}

void convert_bgr565_simd128(const Pixel* source, void* destination, int32_t count) {
    convert<blocks_16<pack_bgr565>, 8, convert_bgr565_scalar, 2>(source, destination, count);
}

void convert_rgb555_simd128(const Pixel* source, void* destination, int32_t count) {
    convert<blocks_16<pack_rgb555>, 8, convert_rgb555_scalar, 2>(source, destination, count);
}

void convert_bgr555_simd128(const Pixel* source, void* destination, int32_t count) {
    convert<blocks_16<pack_bgr555>, 8, convert_bgr555_scalar, 2>(source, destination, count);
}
