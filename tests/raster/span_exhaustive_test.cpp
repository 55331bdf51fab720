// Every path of every span operation against the closed per-channel formulas:
// every (d, s, w) byte triple under both the colour rule and the top-byte
// rule, whole spans of every short length with guard pixels around them, and
// spans whose ends touch unreadable pages.
#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "raster/span_paths.h"
#include "tests/raster/span_ops.h"
#include "tests/support/guarded_pages.h"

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

// Channel c of pixel i holds the (d, s) pair number pair_of(c, i): a
// different bijection of 0..65,535 for each channel, so every channel sees
// every pair while the four channels of one pixel hold unrelated values, and
// a kernel that lets one channel leak into another cannot pass.
uint32_t pair_of(int c, uint32_t i) {
    constexpr uint32_t multipliers[4] = {1, 40503, 9973, 52541};  // odd: bijections mod 65,536
    constexpr uint32_t offsets[4] = {0, 12345, 777, 60000};
    return (i * multipliers[c] + offsets[c]) & 0xFFFF;
}

// One span per weight holds every (d, s) pair in every channel: the three
// colour bytes check the colour rule and the top byte the top-byte rule for
// every triple. The expected span is built once from the formulas and
// compared with each path's result.
TEST(SpanExhaustive, EveryByteTripleThroughEveryPath) {
    std::vector<Pixel> destination(65536), source(65536), expected(65536), result(65536);
    for (uint32_t i = 0; i < 65536; ++i) {
        destination[i] = 0;
        source[i] = 0;
        for (int c = 0; c < 4; ++c) {
            const uint32_t pair = pair_of(c, i);
            destination[i] |= (pair >> 8) << (8 * c);
            source[i] |= (pair & 0xFF) << (8 * c);
        }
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
                            << path.name << " " << op_name(op) << " w " << w << std::hex << " d "
                            << destination[i] << " s " << source[i];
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
                run_path(path, op, destination.data() + offset, source.data() + offset, count,
                         weight);
                ASSERT_EQ(destination, expected) << path.name << " " << op_name(op) << " " << count;
                ASSERT_EQ(source, source_before) << path.name << " " << op_name(op) << " " << count;
            }
        }
    }
}

// Every tail length of every path with the span's last pixel against an
// unreadable page, in the destination and the source alike, and with its
// first pixel right after one: a block load or store that reaches one byte
// past either end of the span stops the test with SIGSEGV.
TEST(SpanExhaustive, SpanEndsAgainstUnreadablePagesThroughEveryPath) {
    GuardedPages destination_pages = map_guarded_pages(4096);
    GuardedPages source_pages = map_guarded_pages(4096);
    ASSERT_NE(destination_pages.begin, nullptr);
    ASSERT_NE(source_pages.begin, nullptr);
    std::mt19937 random(11);
    for (int32_t p = 0; p < span_path_count(); ++p) {
        const SpanPath& path = span_path_at(p);
        for (const Op op : all_ops) {
            for (int32_t count = 1; count <= 67; ++count) {
                for (const bool at_end : {true, false}) {
                    Pixel* d = reinterpret_cast<Pixel*>(at_end ? destination_pages.end
                                                               : destination_pages.begin);
                    Pixel* s =
                        reinterpret_cast<Pixel*>(at_end ? source_pages.end : source_pages.begin);
                    if (at_end) {
                        d -= count;
                        s -= count;
                    }
                    std::vector<Pixel> expected(count);
                    const int32_t weight = static_cast<int32_t>(random());
                    for (int32_t i = 0; i < count; ++i) {
                        d[i] = random();
                        s[i] = random();
                        if (random() & 1) s[i] &= 0x00FFFFFF;
                        expected[i] = expected_pixel(op, d[i], s[i], weight);
                    }
                    run_path(path, op, d, s, count, weight);
                    for (int32_t i = 0; i < count; ++i) {
                        ASSERT_EQ(d[i], expected[i])
                            << path.name << " " << op_name(op) << " count " << count
                            << (at_end ? " at the end" : " at the start") << " pixel " << i;
                    }
                }
            }
        }
    }
    unmap_guarded_pages(destination_pages);
    unmap_guarded_pages(source_pages);
}

// The list holds exactly the paths this build compiled and this processor
// runs, narrowest first, and the dispatch takes the last one.
TEST(SpanExhaustive, EveryPathThisProcessorHasIsListed) {
    std::vector<std::string> expected = {"scalar"};
#if QUORVEL_SIMD_X86
    __builtin_cpu_init();
    expected.push_back("sse2");
    if (__builtin_cpu_supports("avx2")) expected.push_back("avx2");
    if (__builtin_cpu_supports("avx512f") && __builtin_cpu_supports("avx512bw")) {
        expected.push_back("avx512bw");
    }
#endif
#if QUORVEL_SIMD_NEON
    expected.push_back("neon");
#endif
    std::vector<std::string> listed;
    for (int32_t p = 0; p < span_path_count(); ++p) listed.push_back(span_path_at(p).name);
    EXPECT_EQ(listed, expected);
    EXPECT_EQ(&span_active_path(), &span_path_at(span_path_count() - 1));
}

}  // namespace
