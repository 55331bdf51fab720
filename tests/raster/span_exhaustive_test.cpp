// Every path of every span operation against the closed per-channel formulas:
// every (d, s, w) byte triple under both the colour rule and the top-byte
// rule, and whole spans of every short length with guard pixels around them.
#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <vector>

#include "raster/span_paths.h"
#include "tests/raster/span_ops.h"

namespace {

// The closed formulas for one byte; r is 128 for colour bytes, 0 for the top.
int32_t formula(Op op, int32_t d, int32_t s, int32_t w, int32_t r) {
    switch (op) {
        case Op::blend:
        case Op::blend_inked: return (d * (256 - w) + s * w + r) >> 8;
        case Op::add_weighted: return std::min(255, d + ((s * w + r) >> 8));
        case Op::subtract_weighted: return std::max(0, 256 * d - s * w - r) >> 8;
        case Op::darken: return std::max(0, d - w);
        case Op::add: return std::min(255, d + s);
    }
    return -1;
}

Pixel expected_pixel(Op op, Pixel d, Pixel s, int32_t weight) {
    const int32_t w = weight & 0xFF;
    if (op == Op::blend_inked && (s >> 24) == 0) return d;
    const bool rounded = op == Op::blend || op == Op::blend_inked || op == Op::add_weighted ||
                         op == Op::subtract_weighted;
    Pixel out = 0;
    for (int c = 0; c < 4; ++c) {
        const int32_t r = (rounded && c < 3) ? 128 : 0;
        const int32_t v = formula(op, static_cast<int32_t>((d >> (8 * c)) & 0xFF),
                                  static_cast<int32_t>((s >> (8 * c)) & 0xFF), w, r);
        out |= static_cast<Pixel>(v) << (8 * c);
    }
    return out;
}

Pixel replicate(uint32_t byte) { return byte * 0x01010101u; }

// One span per weight holds every (d, s) pair, each pair in all four bytes of
// its pixel: the three colour bytes check the colour rule and the top byte
// the top-byte rule for the same triple. The expected span is built once from
// the formulas and compared with each path's result.
TEST(SpanExhaustive, EveryByteTripleThroughEveryPath) {
    std::vector<Pixel> destination(65536), source(65536), expected(65536), result(65536);
    for (uint32_t i = 0; i < 65536; ++i) {
        destination[i] = replicate(i >> 8);
        source[i] = replicate(i & 0xFF);
    }
    for (const Op op : all_ops) {
        const bool weighted = op != Op::add;
        for (int32_t w = 0; w < (weighted ? 256 : 1); ++w) {
            for (uint32_t i = 0; i < 65536; ++i) {
                expected[i] = expected_pixel(op, destination[i], source[i], w);
            }
            for (int32_t p = 0; p < span_path_count(); ++p) {
                const SpanPath& path = span_path_at(p);
                result = destination;
                // A weight argument with bits above the low byte must act the same.
                run_path(path, op, result.data(), source.data(), 65536, w | (p << 8));
                if (result != expected) {
                    for (uint32_t i = 0; i < 65536; ++i) {
                        ASSERT_EQ(result[i], expected[i])
                            << path.name << " " << op_name(op) << " w " << w << " d "
                            << (i >> 8) << " s " << (i & 0xFF);
                    }
                }
            }
        }
    }
}

// Random spans of every length 1..67 at every alignment mod 16 pixels, with
// guard pixels on both sides: the body and the tail of each path must both
// follow the formulas and nothing outside the span may change.
TEST(SpanExhaustive, ShortSpansWithGuardsThroughEveryPath) {
    constexpr int32_t guard = 20;
    constexpr Pixel guard_value = 0xDEADBEEF;
    std::mt19937 random(7);
    for (int32_t p = 0; p < span_path_count(); ++p) {
        const SpanPath& path = span_path_at(p);
        for (const Op op : all_ops) {
            for (int32_t count = 1; count <= 67; ++count) {
                const int32_t offset = count % 16;
                std::vector<Pixel> destination(offset + count + guard, guard_value);
                std::vector<Pixel> source(offset + count + guard, guard_value);
                for (int32_t i = 0; i < count; ++i) {
                    destination[offset + i] = random();
                    source[offset + i] = random();
                    // Half the source pixels carry no ink.
                    if (random() & 1) source[offset + i] &= 0x00FFFFFF;
                }
                const int32_t weight = static_cast<int32_t>(random());
                std::vector<Pixel> expected = destination;
                for (int32_t i = offset; i < offset + count; ++i) {
                    expected[i] = expected_pixel(op, destination[i], source[i], weight);
                }
                const std::vector<Pixel> source_before = source;
                run_path(path, op, destination.data() + offset, source.data() + offset, count, weight);
                ASSERT_EQ(destination, expected) << path.name << " " << op_name(op) << " " << count;
                ASSERT_EQ(source, source_before) << path.name << " " << op_name(op) << " " << count;
            }
        }
    }
}

TEST(SpanExhaustive, EveryPathThisProcessorHasIsListed) {
#if QUORVEL_SIMD_X86
    ASSERT_GE(span_path_count(), 2);
    EXPECT_STREQ(span_path_at(0).name, "scalar");
    EXPECT_STREQ(span_path_at(1).name, "sse2");
    EXPECT_EQ(&span_active_path(), &span_path_at(span_path_count() - 1));
    __builtin_cpu_init();
    const bool avx2 = __builtin_cpu_supports("avx2");
    const bool avx512 = __builtin_cpu_supports("avx512f") && __builtin_cpu_supports("avx512bw");
    EXPECT_EQ(span_path_count(), 2 + (avx2 ? 1 : 0) + (avx512 ? 1 : 0));
#endif
#if QUORVEL_SIMD_NEON
    // Every arm64 processor a Linux distribution runs on has Advanced SIMD
    // (and so does qemu's default model), so NEON is listed and active.
    ASSERT_EQ(span_path_count(), 2);
    EXPECT_STREQ(span_path_at(0).name, "scalar");
    EXPECT_STREQ(span_path_at(1).name, "neon");
    EXPECT_EQ(&span_active_path(), &span_path_neon);
#endif
}

}  // namespace
