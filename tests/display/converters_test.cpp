// The pixel-format converters against the layout table, and select_converter.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "display/convert_paths.h"
#include "display/converters.h"
#include "tests/support/guarded_pages.h"

namespace {

// One output layout: its name, which reference also keys on, the converter under test, and the
// bytes it writes per pixel.
struct Layout {
    const char* name;
    PixelConverter convert;
    int32_t bytes;
};

// The tests find a layout here by name, so each name appears once and reference must know every
// name.
const Layout layouts[] = {
    {"xrgb32", convert_xrgb32, 4}, {"xbgr32", convert_xbgr32, 4}, {"rgb24", convert_rgb24, 3},
    {"bgr24", convert_bgr24, 3},   {"rgb565", convert_rgb565, 2}, {"bgr565", convert_bgr565, 2},
    {"rgb555", convert_rgb555, 2}, {"bgr555", convert_bgr555, 2},
};

// The layout table, written out byte by byte for one pixel.
std::vector<uint8_t> reference(const Layout& layout, Pixel p) {
    // Red, green and blue are the pixel's bytes 2, 1 and 0; top is byte 3, kept only by xrgb32.
    const uint32_t r = (p >> 16) & 0xFF, g = (p >> 8) & 0xFF, b = p & 0xFF, top = p >> 24;
    auto u8 = [](uint32_t v) { return static_cast<uint8_t>(v); };
    // Sixteen-bit values are stored low byte first, so 0xFC08 becomes 08 FC.
    auto word = [&](uint32_t v) { return std::vector<uint8_t>{u8(v & 0xFF), u8(v >> 8)}; };
    const std::string name = layout.name;
    if (name == "xrgb32") return {u8(b), u8(g), u8(r), u8(top)};
    // xbgr32 writes 0 as its fourth byte, whatever the top byte holds.
    if (name == "xbgr32") return {u8(r), u8(g), u8(b), 0};
    if (name == "rgb24") return {u8(b), u8(g), u8(r)};
    if (name == "bgr24") return {u8(r), u8(g), u8(b)};
    // For 0x00FF8040: (0x1F << 11) | (0x20 << 5) | 0x08 = 0xFC08, the bytes 08 FC that
    // DocumentedPixels lists.
    if (name == "rgb565") return word(((r >> 3) << 11) | ((g >> 2) << 5) | (b >> 3));
    if (name == "bgr565") return word(((b >> 3) << 11) | ((g >> 2) << 5) | (r >> 3));
    if (name == "rgb555") return word(((r >> 3) << 10) | ((g >> 3) << 5) | (b >> 3));
    // Any name not matched above falls through to bgr555, so reference must be given a name from
    // layouts.
    return word(((b >> 3) << 10) | ((g >> 3) << 5) | (r >> 3));
}

// Converts a single pixel into a buffer exactly layout.bytes long.
std::vector<uint8_t> convert_one(const Layout& layout, Pixel p) {
    std::vector<uint8_t> out(layout.bytes);
    layout.convert(&p, out.data(), 1);
    return out;
}

// These expected bytes are written out by hand rather than taken from reference, so they check
// reference as well as the converters.
TEST(Converters, DocumentedPixels) {
    struct Case {
        const char* layout;
        Pixel pixel;
        std::vector<uint8_t> bytes;
    };
    const Case cases[] = {
        {"xrgb32", 0x00FF8040, {0x40, 0x80, 0xFF, 0x00}},
        {"xbgr32", 0x00FF8040, {0xFF, 0x80, 0x40, 0x00}},
        {"rgb24", 0x00FF8040, {0x40, 0x80, 0xFF}},
        {"bgr24", 0x00FF8040, {0xFF, 0x80, 0x40}},
        {"rgb565", 0x00FF8040, {0x08, 0xFC}},
        {"bgr565", 0x00FF8040, {0x1F, 0x44}},
        {"rgb555", 0x00FF8040, {0x08, 0x7E}},
        {"bgr555", 0x00FF8040, {0x1F, 0x22}},
        {"rgb565", 0x00FFFFFF, {0xFF, 0xFF}},
        {"bgr565", 0x00FFFFFF, {0xFF, 0xFF}},
        {"rgb555", 0x00FFFFFF, {0xFF, 0x7F}},
        {"bgr555", 0x00FFFFFF, {0xFF, 0x7F}},
        // Five-bit fields drop 0x07 and below, the six-bit green 0x03 and below.
        {"rgb565", 0x00070307, {0x00, 0x00}},
        {"rgb565", 0x00080408, {0x21, 0x08}},
        {"rgb555", 0x00070707, {0x00, 0x00}},
        {"bgr555", 0x00070707, {0x00, 0x00}},
        // Only xrgb32 carries the top byte.
        {"xrgb32", 0xFF414C51, {0x51, 0x4C, 0x41, 0xFF}},
        {"xbgr32", 0xFF414C51, {0x41, 0x4C, 0x51, 0x00}},
    };
    // Each case runs only against the layout whose name it gives; a case naming no layout would
    // check nothing.
    for (const Case& c : cases) {
        for (const Layout& layout : layouts) {
            if (std::strcmp(layout.name, c.layout) != 0) continue;
            EXPECT_EQ(convert_one(layout, c.pixel), c.bytes)
                << c.layout << std::hex << " " << c.pixel;
        }
    }
}

// The same low three bytes with top byte FF and with 00: every layout but xrgb32 must write
// identical bytes for both.
TEST(Converters, TopByteIgnoredExceptByXrgb32) {
    for (const Layout& layout : layouts) {
        if (std::strcmp(layout.name, "xrgb32") == 0) continue;
        EXPECT_EQ(convert_one(layout, 0xFF414C51), convert_one(layout, 0x00414C51)) << layout.name;
    }
}

// Random rows of every length through one converter: the block path and the
// pixel-at-a-time tail together give the table's bytes, and nothing after the
// row is written. Rows start at every offset mod 4 of the destination.
void check_rows(const Layout& layout, PixelConverter convert, const char* label) {
    // A fixed seed makes every run see the same pixels.
    std::mt19937 random(2002);
    constexpr uint8_t guard = 0xA5;
    for (int32_t count = 0; count <= 70; ++count) {
        for (int32_t offset = 0; offset < 4; ++offset) {
            // One pixel more than the row is filled, but only count are passed, so the extra
            // pixel's bytes must not show up in out.
            std::vector<Pixel> source(count + 1);
            for (Pixel& p : source) p = random();
            const std::vector<Pixel> original = source;
            // offset guard bytes lie before the row and 64 after it: a write outside the row
            // changes a 0xA5 byte that expected keeps.
            std::vector<uint8_t> out(offset + count * layout.bytes + 64, guard);
            convert(source.data(), out.data() + offset, count);
            std::vector<uint8_t> expected(out.size(), guard);
            for (int32_t i = 0; i < count; ++i) {
                const std::vector<uint8_t> one = reference(layout, source[i]);
                std::copy(one.begin(), one.end(), expected.begin() + offset + i * layout.bytes);
            }
            ASSERT_EQ(out, expected) << label << " count " << count << " offset " << offset;
            // The converter must leave its source untouched.
            ASSERT_EQ(source, original) << label << " wrote its source";
        }
    }
}

TEST(Converters, RowsOfEveryLengthMatchTheTableAndStayInside) {
    for (const Layout& layout : layouts) check_rows(layout, layout.convert, layout.name);
}

// Every instruction-set variant this processor runs, not only the one picked.
TEST(Converters, EveryVariantMatchesTheTable) {
    // With an empty variant list the loop below would pass without checking anything.
    ASSERT_GT(converter_variant_count(), 0);
    for (int32_t v = 0; v < converter_variant_count(); ++v) {
        const ConverterVariant& variant = converter_variant_at(v);
        const std::string name = variant.name;
        const Layout* layout = nullptr;
        for (const Layout& l : layouts) {
            // Variant names start with convert_, the layout name and a slash, as in
            // convert_rgb565/neon; rfind from position 0 is a prefix test.
            if (name.rfind(std::string("convert_") + l.name + "/", 0) == 0) layout = &l;
        }
        ASSERT_NE(layout, nullptr) << name;
        // check_rows places each pixel's expected bytes by layout.bytes, so the variant must write
        // the same count per pixel.
        ASSERT_EQ(variant.bytes_per_pixel, layout->bytes) << name;
        check_rows(*layout, variant.convert, variant.name);
    }
}

// Every variant, every row length 0..70: the row's source and its destination
// each end against an unreadable page (and, in a second pass, start right
// after one), so a block that reads or writes one byte outside the row stops
// the test with SIGSEGV.
TEST(Converters, RowEdgesAgainstUnreadablePagesThroughEveryVariant) {
    GuardedPages source_pages = map_guarded_pages(4096);
    GuardedPages out_pages = map_guarded_pages(4096);
    ASSERT_NE(source_pages.begin, nullptr);
    ASSERT_NE(out_pages.begin, nullptr);
    std::mt19937 random(1999);
    for (int32_t v = 0; v < converter_variant_count(); ++v) {
        const ConverterVariant& variant = converter_variant_at(v);
        const Layout* layout = nullptr;
        for (const Layout& l : layouts) {
            if (std::string(variant.name).rfind(std::string("convert_") + l.name + "/", 0) == 0)
                layout = &l;
        }
        ASSERT_NE(layout, nullptr) << variant.name;
        // Count 0 also runs: the converter must then read and write nothing on either mapping.
        for (int32_t count = 0; count <= 70; ++count) {
            const size_t out_bytes = static_cast<size_t>(count) * layout->bytes;
            for (const bool at_end : {true, false}) {
                Pixel* source =
                    reinterpret_cast<Pixel*>(at_end ? source_pages.end : source_pages.begin);
                // In the end pass the row's last byte is the mapping's last byte: 3 rgb24 pixels
                // start 9 bytes before end.
                uint8_t* out = at_end ? out_pages.end - out_bytes : out_pages.begin;
                // Likewise the count source pixels are the last ones the mapping holds before its
                // end.
                if (at_end) source -= count;
                std::vector<uint8_t> expected;
                for (int32_t i = 0; i < count; ++i) {
                    // The source is filled after being placed, so each pass converts fresh pixels
                    // at its own address.
                    source[i] = random();
                    const std::vector<uint8_t> one = reference(*layout, source[i]);
                    for (const uint8_t byte : one) expected.push_back(byte);
                }
                variant.convert(source, out, count);
                ASSERT_EQ(std::vector<uint8_t>(out, out + out_bytes), expected)
                    << variant.name << " count " << count
                    << (at_end ? " at the end" : " at the start");
            }
        }
    }
    unmap_guarded_pages(source_pages);
    unmap_guarded_pages(out_pages);
}

#if QUORVEL_SIMD_NEON
// On arm64 every converter has a NEON block path and a scalar one, and both
// are in the list that the test above walks.
TEST(Converters, EveryLayoutHasItsNeonAndScalarVariants) {
    // Each layout must have exactly one variant of each path; a duplicate or a missing name fails.
    for (const Layout& layout : layouts) {
        for (const char* path : {"neon", "scalar"}) {
            const std::string wanted = std::string("convert_") + layout.name + "/" + path;
            int32_t found = 0;
            for (int32_t v = 0; v < converter_variant_count(); ++v) {
                found += wanted == converter_variant_at(v).name ? 1 : 0;
            }
            EXPECT_EQ(found, 1) << wanted;
        }
    }
}
#endif

TEST(Converters, WholeFrameRow) {
    std::vector<Pixel> row(frame_width);
    // The top byte changes from pixel to pixel (pixel 1 is 0x0107F6E3), so xrgb32's copy of it and
    // the others' dropping of it are both checked.
    for (int32_t i = 0; i < frame_width; ++i) row[i] = 0x01000000u * i + 0x00012345u * (i * 7);
    for (const Layout& layout : layouts) {
        std::vector<uint8_t> out(frame_width * layout.bytes);
        layout.convert(row.data(), out.data(), frame_width);
        for (int32_t i = 0; i < frame_width; ++i) {
            const std::vector<uint8_t> one = reference(layout, row[i]);
            ASSERT_EQ(0, std::memcmp(out.data() + i * layout.bytes, one.data(), one.size()))
                << layout.name << " pixel " << i;
        }
    }
}

TEST(CopyBlocks, CopiesExactlyTheByteCount) {
    for (size_t count = 0; count <= 200; ++count) {
        std::vector<uint8_t> source(count), out(count + 80, 0xEE);
        for (size_t i = 0; i < count; ++i) source[i] = static_cast<uint8_t>(i * 31 + 7);
        // Writing to out + 3 makes the destination unaligned; bytes 0 to 2 and everything from
        // count + 3 on must stay 0xEE.
        copy_blocks(out.data() + 3, source.data(), count);
        for (size_t i = 0; i < out.size(); ++i) {
            const uint8_t want = (i >= 3 && i < count + 3) ? source[i - 3] : 0xEE;
            ASSERT_EQ(out[i], want) << "count " << count << " byte " << i;
        }
    }
}

TEST(SelectConverter, ExactMatchesAndMisses) {
    struct Case {
        uint32_t bits, red, green, blue;
        PixelConverter expected;
    };
    const Case cases[] = {
        {32, 0xFF0000, 0xFF00, 0xFF, convert_xrgb32}, {32, 0xFF, 0xFF00, 0xFF0000, convert_xbgr32},
        {24, 0xFF0000, 0xFF00, 0xFF, convert_rgb24},  {24, 0xFF, 0xFF00, 0xFF0000, convert_bgr24},
        {16, 0xF800, 0x7E0, 0x1F, convert_rgb565},    {16, 0x1F, 0x7E0, 0xF800, convert_bgr565},
        {16, 0x7C00, 0x3E0, 0x1F, convert_rgb555},    {16, 0x1F, 0x3E0, 0x7C00, convert_bgr555},
        {32, 0xFF0000, 0xFF00, 0xFE, nullptr},        {16, 0xF800, 0x3E0, 0x1F, nullptr},
        {16, 0x7C00, 0x7E0, 0x1F, nullptr},           {8, 0xFF0000, 0xFF00, 0xFF, nullptr},
        {15, 0x7C00, 0x3E0, 0x1F, nullptr},           {24, 0xF800, 0x7E0, 0x1F, nullptr},
        {32, 0xF800, 0x7E0, 0x1F, nullptr},
    };
    // Depth and masks must match a layout exactly: a 32-bit blue mask of 0xFE, 16 bits mixing 565
    // red with 555 green, or 565 masks at 24 or 32 bits all give nullptr.
    for (const Case& c : cases) {
        EXPECT_EQ(select_converter(c.bits, c.red, c.green, c.blue), c.expected)
            << c.bits << std::hex << " " << c.red << " " << c.green << " " << c.blue;
    }
}

}  // namespace
