#pragma once
// The two 24-bit converters written once for any way of packing four Pixels
// into twelve bytes. Not a normal header: convert_24_sse2.cpp and
// convert_24_ssse3.cpp each include it inside their own anonymous namespace
// (and inside their target region, where there is one) after defining
//   pack_rgb24, pack_bgr24: four 32-bit lanes to their twelve bytes in the
//   layout's order, in the low twelve bytes with zero above;
// so each instruction set gets its own copy of every helper here.
//
// Uses <emmintrin.h>, <cstdint>, <cstring> and display/convert_pixel.h,
// which the including file brings in first.

// Four packed blocks (each twelve bytes, zero above) joined into three
// whole 16-byte stores: 48 bytes, sixteen pixels.
void store_four_blocks(uint8_t* out, __m128i a, __m128i b, __m128i c, __m128i d) {
    _mm_storeu_si128(reinterpret_cast<__m128i*>(out), _mm_or_si128(a, _mm_slli_si128(b, 12)));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(out + 16),
                     _mm_or_si128(_mm_srli_si128(b, 4), _mm_slli_si128(c, 8)));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(out + 32),
                     _mm_or_si128(_mm_srli_si128(c, 8), _mm_slli_si128(d, 4)));
}

// One block's twelve bytes, exactly.
void store_twelve(uint8_t* out, __m128i packed) {
    _mm_storel_epi64(reinterpret_cast<__m128i*>(out), packed);
    const uint32_t last = static_cast<uint32_t>(_mm_cvtsi128_si32(_mm_srli_si128(packed, 8)));
    std::memcpy(out + 8, &last, 4);
}

__m128i load_four(const Pixel* p) { return _mm_loadu_si128(reinterpret_cast<const __m128i*>(p)); }

using PackFour = __m128i (*)(__m128i pixels);
using StoreOne = void (*)(uint8_t* out, Pixel pixel);

// Blocks of four pixels (sixteen bytes in, twelve out), four blocks per step
// while four remain, the other blocks one by one, then the count mod 4
// pixels one at a time; blocks and single pixels give the same bytes.
template <PackFour pack, StoreOne store_one>
void convert_24(const Pixel* source, void* destination, int32_t count) {
    uint8_t* out = static_cast<uint8_t*>(destination);
    const int32_t blocks = count > 0 ? count / 4 : 0;
    int32_t b = 0;
    for (; blocks - b >= 4; b += 4) {
        store_four_blocks(out + 12 * b, pack(load_four(source + 4 * b)),
                          pack(load_four(source + 4 * b + 4)), pack(load_four(source + 4 * b + 8)),
                          pack(load_four(source + 4 * b + 12)));
    }
    for (; b < blocks; ++b) store_twelve(out + 12 * b, pack(load_four(source + 4 * b)));
    for (int32_t i = blocks * 4; i < count; ++i) store_one(out + 3 * i, source[i]);
}

// Blue first: the Pixel's three low bytes.
void rgb24(const Pixel* source, void* destination, int32_t count) {
    convert_24<pack_rgb24, store_rgb24>(source, destination, count);
}

// Red first.
void bgr24(const Pixel* source, void* destination, int32_t count) {
    convert_24<pack_bgr24, store_bgr24>(source, destination, count);
}
