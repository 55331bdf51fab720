// The documented examples of the span operations, through the public entry
// points and through every path this processor supports.
#include <gtest/gtest.h>

#include <vector>

#include "raster/span.h"
#include "raster/span_paths.h"
#include "tests/raster/span_ops.h"

namespace {

// One documented case: an operation, a single destination and source pixel, a weight, and the
// pixel that must result.
struct Example {
    Op op;
    Pixel destination, source;
    int32_t weight;
    Pixel expected;
};

// Blend reads only the weight's low byte, so 256 acts as 0 and 0x1FF as 255. Full weight toward
// white gives 0xFE per channel, not 0xFF. add_weighted saturates at 0xFF. subtract_weighted at
// weight 0 still takes 1 from each channel and clamps at 0. add saturates each byte.
const Example examples[] = {
    {Op::blend, 0x12345678, 0xFFFFFFFF, 0, 0x12345678},    // weight 0 changes nothing
    {Op::blend, 0x12345678, 0xFFFFFFFF, 256, 0x12345678},  // only the low byte counts
    {Op::blend, 0x00000000, 0x00FFFFFF, 255, 0x00FEFEFE},
    {Op::blend, 0x00000000, 0x00FFFFFF, 0x1FF, 0x00FEFEFE},
    {Op::blend, 0x00000000, 0x00FFFFFF, 128, 0x00808080},
    {Op::blend, 0x00000000, 0x00FFFFFF, 1, 0x00010101},
    {Op::blend, 0x00000000, 0xFF000000, 255, 0xFE000000},  // top byte: no rounding
    {Op::blend_inked, 0x00123456, 0x00FFFFFF, 255, 0x00123456},
    {Op::blend_inked, 0x00000000, 0xFFFFFFFF, 255, 0xFEFEFEFE},
    {Op::add_weighted, 0x00646464, 0x00FFFFFF, 128, 0x00E4E4E4},
    {Op::add_weighted, 0x00FFFFFF, 0x00FFFFFF, 77, 0x00FFFFFF},
    {Op::add_weighted, 0x00FFFFFF, 0x00FFFFFF, 255, 0x00FFFFFF},
    {Op::add_weighted, 0x00123456, 0x00FFFFFF, 0, 0x00123456},
    {Op::subtract_weighted, 0x00010203, 0x00FFFFFF, 0, 0x00000102},
    {Op::subtract_weighted, 0x00000000, 0x00FFFFFF, 0, 0x00000000},
    {Op::subtract_weighted, 0x7F010203, 0xFFFFFFFF, 0, 0x7F000102},  // top byte kept
    {Op::subtract_weighted, 0x00FFFFFF, 0x00FFFFFF, 255, 0x00000000},
    {Op::subtract_weighted, 0x00808080, 0x00FFFFFF, 255, 0x00000000},
    {Op::darken, 0x12345678, 0, 255, 0x00000000},
    {Op::darken, 0xFF345678, 0, 0x10, 0xEF244668},  // the top byte drops too
    {Op::darken, 0x12345678, 0, 0, 0x12345678},
    {Op::add, 0x80808080, 0x80808080, 0, 0xFFFFFFFF},
    {Op::add, 0x01020304, 0x10203040, 0, 0x11223344},
};

// The destination is reset before each run, so the public entry point and every path in the table
// start from the same pixel.
TEST(SpanExamples, PublicOperationsAndEveryPathGiveTheDocumentedPixel) {
    for (const Example& e : examples) {
        SCOPED_TRACE(testing::Message() << op_name(e.op) << std::hex << " d=0x" << e.destination
                                        << " s=0x" << e.source << " w=0x" << e.weight);
        Pixel d = e.destination;
        run_public(e.op, &d, &e.source, 1, e.weight);
        EXPECT_EQ(d, e.expected) << "public";
        for (int32_t i = 0; i < span_path_count(); ++i) {
            d = e.destination;
            run_path(span_path_at(i), e.op, &d, &e.source, 1, e.weight);
            EXPECT_EQ(d, e.expected) << span_path_at(i).name;
        }
    }
}

// Scaling truncates: 255·86/256 ≈ 85.7 gives 0x55, and 255·76/256 ≈ 75.7 gives 0x4B. Factor 256 is
// identity and 0 clears all four bytes. The top byte is scaled too (0xFF·128/256 → 0x7F). Adding
// 0x10000 to the factor changes nothing.
TEST(SpanExamples, ScalePixel) {
    struct Case {
        Pixel pixel;
        int32_t factor;
        Pixel expected;
    };
    const Case cases[] = {
        {0x00FFFFFF, 86, 0x00555555},  {0x00FFFFFF, 76, 0x004B4B4B},
        {0xFF123456, 256, 0xFF123456}, {0x89ABCDEF, 0, 0x00000000},
        {0xFF000000, 128, 0x7F000000}, {0x00FFFFFF, 0x10000 + 86, 0x00555555},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(scale_pixel(c.pixel, c.factor), c.expected)
            << std::hex << c.pixel << " by " << std::dec << c.factor;
    }
}

// One guard pixel sits on each side of the span. A count of 1 changes only the first pixel, and a
// count of frame_pixels changes exactly that many while both guards keep 0x00404040.
TEST(SpanExamples, LengthOneTouchesOnePixelAndAWholeFrameSpanCoversTheFrame) {
    std::vector<Pixel> frame(frame_pixels + 2, 0x00404040);
    const std::vector<Pixel> white(frame_pixels, 0x00FFFFFF);
    span_add(frame.data() + 1, white.data(), 1);
    EXPECT_EQ(frame[1], 0x00FFFFFFu);
    EXPECT_EQ(frame[2], 0x00404040u);
    span_add(frame.data() + 1, white.data(), frame_pixels);
    EXPECT_EQ(frame[0], 0x00404040u);
    EXPECT_EQ(frame[frame_pixels + 1], 0x00404040u);
    for (int32_t i = 1; i <= frame_pixels; ++i) ASSERT_EQ(frame[i], 0x00FFFFFFu) << i;
}

// Counts of 0, -1 and -640 must leave both destination pixels unchanged for every operation.
TEST(SpanExamples, CountOfZeroOrLessIsAnEmptySpan) {
    for (const Op op : {Op::blend, Op::blend_inked, Op::add_weighted, Op::subtract_weighted,
                        Op::darken, Op::add}) {
        for (const int32_t count : {0, -1, -640}) {
            Pixel d[2] = {0x80808080, 0x80808080};
            const Pixel s[2] = {0xFFFFFFFF, 0xFFFFFFFF};
            run_public(op, d, s, count, 200);
            EXPECT_EQ(d[0], 0x80808080u) << op_name(op) << " count " << count;
            EXPECT_EQ(d[1], 0x80808080u) << op_name(op) << " count " << count;
        }
    }
}

// A source that starts one pixel before the destination in the same buffer
// feeds each written pixel into the next step, exactly as the one-pixel walk.
TEST(SpanExamples, SourceTrailingTheDestinationSeesEachWrittenPixel) {
    // Pixel i must end as (i+1, 2(i+1), 3(i+1)) per channel, each clamped to 255. For example, i =
    // 85 gives blue 258 → 255. Any path that read source pixels before the previous write landed
    // would give smaller values.
    std::vector<Pixel> buffer(70, 0x00010203);
    span_add(buffer.data() + 1, buffer.data(), 69);
    for (int32_t i = 0; i < 70; ++i) {
        const uint32_t n = static_cast<uint32_t>(i + 1);
        const auto sat = [](uint32_t v) { return v > 255 ? 255u : v; };
        const Pixel expected = (sat(n) << 16) | (sat(2 * n) << 8) | sat(3 * n);
        ASSERT_EQ(buffer[i], expected) << i;
    }
}

}  // namespace
