// The converters' block paths in arm64 NEON. One structured load splits
// sixteen Pixels into planes of blue, green, red and top bytes; each layout
// is then one structured store (32 and 24 bits) or a few shift-and-insert
// steps (16 bits). Blocks of sixteen, then one of eight while eight remain,
// then the last count mod 8 pixels through the scalar converter of the same
// layout.
#include <arm_neon.h>

#include "display/convert_neon.h"
#include "display/convert_paths.h"
#include "display/converters.h"

namespace {

// The planes of a Pixel block, in the bytes' memory order.
constexpr int blue = 0, green = 1, red = 2;

using Sixteen = void (*)(const uint8x16x4_t& planes, uint8_t* out);
using Eight = void (*)(const uint8x8x4_t& planes, uint8_t* out);

template <Sixteen sixteen, Eight eight, PixelConverter tail, int32_t bytes>
void convert_blocks(const Pixel* source, void* destination, int32_t count) {
    const uint8_t* in = reinterpret_cast<const uint8_t*>(source);
    uint8_t* out = static_cast<uint8_t*>(destination);
    int32_t i = 0;
    for (; count - i >= 16; i += 16) sixteen(vld4q_u8(in + 4 * i), out + bytes * i);
    if (count - i >= 8) {
        eight(vld4_u8(in + 4 * i), out + bytes * i);
        i += 8;
    }
    if (i < count) tail(source + i, out + bytes * i, count - i);
}

// 32 bits: red, green, blue and a zero byte.
void sixteen_xbgr32(const uint8x16x4_t& p, uint8_t* out) {
    vst4q_u8(out, (uint8x16x4_t{{p.val[red], p.val[green], p.val[blue], vdupq_n_u8(0)}}));
}
void eight_xbgr32(const uint8x8x4_t& p, uint8_t* out) {
    vst4_u8(out, (uint8x8x4_t{{p.val[red], p.val[green], p.val[blue], vdup_n_u8(0)}}));
}

// 24 bits: the three colour planes in the layout's order.
template <int first, int last>
void sixteen_24(const uint8x16x4_t& p, uint8_t* out) {
    vst3q_u8(out, (uint8x16x3_t{{p.val[first], p.val[green], p.val[last]}}));
}
template <int first, int last>
void eight_24(const uint8x8x4_t& p, uint8_t* out) {
    vst3_u8(out, (uint8x8x3_t{{p.val[first], p.val[green], p.val[last]}}));
}

// 16 bits from eight pixels' planes, each channel widened to the top of a
// 16-bit lane. Shift-right-and-insert keeps the top n bits of what is there
// and fills the rest from the next channel: 5-6-5 is high >> 3 at bit 11,
// green >> 2 at bit 5, low >> 3 at bit 0.
uint16x8_t pack_565(uint8x8_t high, uint8x8_t middle, uint8x8_t low) {
    const uint16x8_t v = vsriq_n_u16(vshll_n_u8(high, 8), vshll_n_u8(middle, 8), 5);
    return vsriq_n_u16(v, vshll_n_u8(low, 8), 11);
}

// 5-5-5: the high channel starts one bit lower, so bit 15 stays 0; high >> 3
// lands at bit 10, green >> 3 at bit 5, low >> 3 at bit 0.
uint16x8_t pack_555(uint8x8_t high, uint8x8_t middle, uint8x8_t low) {
    const uint16x8_t v = vsriq_n_u16(vshll_n_u8(high, 7), vshll_n_u8(middle, 8), 6);
    return vsriq_n_u16(v, vshll_n_u8(low, 8), 11);
}

using Pack16 = uint16x8_t (*)(uint8x8_t high, uint8x8_t middle, uint8x8_t low);

// Stored low byte first, which is this little-endian machine's lane order.
void store_words(uint8_t* out, uint16x8_t words) { vst1q_u8(out, vreinterpretq_u8_u16(words)); }

template <Pack16 pack, int high, int low>
void sixteen_16(const uint8x16x4_t& p, uint8_t* out) {
    store_words(out,
                pack(vget_low_u8(p.val[high]), vget_low_u8(p.val[green]), vget_low_u8(p.val[low])));
    store_words(out + 16, pack(vget_high_u8(p.val[high]), vget_high_u8(p.val[green]),
                               vget_high_u8(p.val[low])));
}
template <Pack16 pack, int high, int low>
void eight_16(const uint8x8x4_t& p, uint8_t* out) {
    store_words(out, pack(p.val[high], p.val[green], p.val[low]));
}

}  // namespace

void convert_xrgb32_neon(const Pixel* source, void* destination, int32_t count) {
    if (count <= 0) return;
    copy_blocks_neon(destination, source, static_cast<size_t>(count) * sizeof(Pixel));
}

void convert_xbgr32_neon(const Pixel* source, void* destination, int32_t count) {
    convert_blocks<sixteen_xbgr32, eight_xbgr32, convert_xbgr32_scalar, 4>(source, destination,
                                                                           count);
}

void convert_rgb24_neon(const Pixel* source, void* destination, int32_t count) {
    convert_blocks<sixteen_24<blue, red>, eight_24<blue, red>, convert_rgb24_scalar, 3>(
        source, destination, count);
}

void convert_bgr24_neon(const Pixel* source, void* destination, int32_t count) {
    convert_blocks<sixteen_24<red, blue>, eight_24<red, blue>, convert_bgr24_scalar, 3>(
        source, destination, count);
}

void convert_rgb565_neon(const Pixel* source, void* destination, int32_t count) {
    convert_blocks<sixteen_16<pack_565, red, blue>, eight_16<pack_565, red, blue>,
                   convert_rgb565_scalar, 2>(source, destination, count);
}

void convert_bgr565_neon(const Pixel* source, void* destination, int32_t count) {
    convert_blocks<sixteen_16<pack_565, blue, red>, eight_16<pack_565, blue, red>,
                   convert_bgr565_scalar, 2>(source, destination, count);
}

void convert_rgb555_neon(const Pixel* source, void* destination, int32_t count) {
    convert_blocks<sixteen_16<pack_555, red, blue>, eight_16<pack_555, red, blue>,
                   convert_rgb555_scalar, 2>(source, destination, count);
}

void convert_bgr555_neon(const Pixel* source, void* destination, int32_t count) {
    convert_blocks<sixteen_16<pack_555, blue, red>, eight_16<pack_555, blue, red>,
                   convert_bgr555_scalar, 2>(source, destination, count);
}

// Whole 64-byte blocks, each read whole before any of it is written, then
// single bytes. Source and destination never overlap.
void copy_blocks_neon(void* destination, const void* source, size_t byte_count) {
    uint8_t* out = static_cast<uint8_t*>(destination);
    const uint8_t* in = static_cast<const uint8_t*>(source);
    for (; byte_count >= 64; byte_count -= 64, in += 64, out += 64) {
        const uint8x16_t a = vld1q_u8(in), b = vld1q_u8(in + 16);
        const uint8x16_t c = vld1q_u8(in + 32), d = vld1q_u8(in + 48);
        vst1q_u8(out, a);
        vst1q_u8(out + 16, b);
        vst1q_u8(out + 32, c);
        vst1q_u8(out + 48, d);
    }
    for (; byte_count > 0; --byte_count) *out++ = *in++;
}
