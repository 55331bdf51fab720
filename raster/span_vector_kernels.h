#pragma once
// The span operations written once for any vector width. Not a normal header:
// span_sse2.cpp, span_avx2.cpp, span_avx512.cpp, span_neon.cpp and
// span_simd128.cpp each include
// it after defining, for their own instruction set and inside their target
// region,
//   Vec, lanes (pixels per Vec), load, store, load_partial, store_partial,
//   interleave_low, interleave_high (bytes of a and b alternating, giving the
//   16-bit lanes a + (b << 8)), narrow (16-bit lanes to bytes, saturating),
//   add16, sub16, mul16, shr8, adds_u16, subs_u16, adds_u8, subs_u8,
//   splat8, splat16, splat32, splat64, keep_inked (blended where the source
//   has ink).
// Each path file wraps it in its own anonymous namespace, so nothing compiled
// for a wide instruction set can be shared with a narrower path.
//
// The 16-bit lane steps follow the one-pixel arithmetic exactly: widened
// bytes, products that keep their low 16 bits, logical shifts, and a final
// saturating narrow, which is what makes every path produce the same bytes.

struct Factors {
    Vec weight;          // the weight byte in every 16-bit lane
    Vec rounding;        // 128 in the colour lanes, 0 in the top-byte lanes
    Vec rounding_bytes;  // the same per byte: 128, 128, 128, 0 for every pixel
};

Factors make_factors(int32_t weight) {
    // Per pixel the lanes run blue, green, red, top: 0x0000'0080'0080'0080.
    return Factors{splat16(weight & 0xFF), splat64(0x0000008000800080ull), splat32(0x00808080u)};
}

// Interleaving bytes builds the 16-bit lanes directly: (zero, d) gives d << 8,
// (rounding bytes, d) gives (d << 8) + r, (d, zero) gives d itself.
Vec low_lanes(Vec v) { return interleave_low(v, splat16(0)); }
Vec high_lanes(Vec v) { return interleave_high(v, splat16(0)); }

// (d·(256 − w) + s·w + r) >> 8, as ((s − d)·w + ((d << 8) + r)) >> 8 with
// wrapping 16-bit steps: the true value stays within 0..65,408.
Vec blend_vec(Vec d, Vec s, const Factors& f) {
    const Vec low = add16(mul16(sub16(low_lanes(s), low_lanes(d)), f.weight),
                          interleave_low(f.rounding_bytes, d));
    const Vec high = add16(mul16(sub16(high_lanes(s), high_lanes(d)), f.weight),
                           interleave_high(f.rounding_bytes, d));
    return narrow(shr8(low), shr8(high));
}

Vec blend_inked_vec(Vec d, Vec s, const Factors& f) { return keep_inked(s, blend_vec(d, s, f), d); }

// min(255, d + ((s·w + r) >> 8)), computed as ((d << 8) + s·w + r) >> 8 with
// a saturating add: the low byte of d << 8 is 0, so the sum's top byte is the
// same, and saturation at 65,535 shifts down to 255.
Vec add_weighted_vec(Vec d, Vec s, const Factors& f) {
    const Vec zero = splat16(0);
    const Vec low =
        adds_u16(add16(mul16(low_lanes(s), f.weight), f.rounding), interleave_low(zero, d));
    const Vec high =
        adds_u16(add16(mul16(high_lanes(s), f.weight), f.rounding), interleave_high(zero, d));
    return narrow(shr8(low), shr8(high));
}

// max(0, 256·d − s·w − r) >> 8.
Vec subtract_weighted_vec(Vec d, Vec s, const Factors& f) {
    const Vec zero = splat16(0);
    const Vec low =
        subs_u16(interleave_low(zero, d), add16(mul16(low_lanes(s), f.weight), f.rounding));
    const Vec high =
        subs_u16(interleave_high(zero, d), add16(mul16(high_lanes(s), f.weight), f.rounding));
    return narrow(shr8(low), shr8(high));
}

using PixelStep = Vec (*)(Vec destination, Vec source, const Factors& factors);

// Whole vectors first, then the last count mod lanes pixels as one partial
// vector: the same arithmetic, so the tail cannot differ from the body.
template <PixelStep step>
void run_span(Pixel* destination, const Pixel* source, int32_t count, int32_t weight) {
    const Factors factors = make_factors(weight);
    int32_t i = 0;
    for (; count - i >= 2 * lanes; i += 2 * lanes) {
        const Vec a = step(load(destination + i), load(source + i), factors);
        const Vec b = step(load(destination + i + lanes), load(source + i + lanes), factors);
        store(destination + i, a);
        store(destination + i + lanes, b);
    }
    for (; count - i >= lanes; i += lanes) {
        store(destination + i, step(load(destination + i), load(source + i), factors));
    }
    if (i < count) {
        const int32_t rest = count - i;
        store_partial(
            destination + i,
            step(load_partial(destination + i, rest), load_partial(source + i, rest), factors),
            rest);
    }
}

void blend(Pixel* destination, const Pixel* source, int32_t count, int32_t weight) {
    run_span<blend_vec>(destination, source, count, weight);
}

void blend_inked(Pixel* destination, const Pixel* source, int32_t count, int32_t weight) {
    run_span<blend_inked_vec>(destination, source, count, weight);
}

void add_weighted(Pixel* destination, const Pixel* source, int32_t count, int32_t weight) {
    run_span<add_weighted_vec>(destination, source, count, weight);
}

void subtract_weighted(Pixel* destination, const Pixel* source, int32_t count, int32_t weight) {
    run_span<subtract_weighted_vec>(destination, source, count, weight);
}

// Byte-wise saturating steps need no widening.
void darken(Pixel* destination, int32_t count, int32_t amount) {
    const Vec a = splat8(amount & 0xFF);
    int32_t i = 0;
    for (; count - i >= lanes; i += lanes)
        store(destination + i, subs_u8(load(destination + i), a));
    if (i < count) {
        const int32_t rest = count - i;
        store_partial(destination + i, subs_u8(load_partial(destination + i, rest), a), rest);
    }
}

void add(Pixel* destination, const Pixel* source, int32_t count) {
    int32_t i = 0;
    for (; count - i >= lanes; i += lanes) {
        store(destination + i, adds_u8(load(destination + i), load(source + i)));
    }
    if (i < count) {
        const int32_t rest = count - i;
        store_partial(destination + i,
                      adds_u8(load_partial(destination + i, rest), load_partial(source + i, rest)),
                      rest);
    }
}
