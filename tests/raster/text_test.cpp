// The font atlas and the text pages, drawn from a small fixture strip: a few
// glyphs at their real columns, so the tests do not depend on the shipped art.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <vector>

#include "platform/fakes/recording_process.h"
#include "platform/resources.h"
#include "raster/font.h"

namespace {

constexpr int32_t strip_bytes = font_atlas_width * font_atlas_height;  // 40,960

// Per-channel closed formulas of the two span operations the text uses:
// r = 128 for colour bytes, 0 for the top byte.
uint8_t blend_byte(uint32_t d, uint32_t s, uint32_t w, uint32_t r) {
    return static_cast<uint8_t>((d * (256 - w) + s * w + r) >> 8);
}
uint8_t subtract_byte(uint32_t d, uint32_t s, uint32_t w, uint32_t r) {
    const int32_t t = static_cast<int32_t>(256 * d) - static_cast<int32_t>(s * w + r);
    return static_cast<uint8_t>(std::max(0, t) >> 8);
}
Pixel per_byte(Pixel d, Pixel s, int32_t weight,
               uint8_t (*op)(uint32_t, uint32_t, uint32_t, uint32_t)) {
    const uint32_t w = static_cast<uint32_t>(weight) & 0xFF;
    Pixel out = 0;
    for (int b = 0; b < 4; ++b) {
        const uint32_t r = b == 3 ? 0 : 128;
        out |= static_cast<Pixel>(op((d >> (8 * b)) & 0xFF, (s >> (8 * b)) & 0xFF, w, r))
               << (8 * b);
    }
    return out;
}
Pixel blended(Pixel d, Pixel s, int32_t w) { return per_byte(d, s, w, blend_byte); }
Pixel subtracted(Pixel d, Pixel s, int32_t w) { return per_byte(d, s, w, subtract_byte); }

constexpr Pixel ink = 0xFFFFFFFF;    // widened 255
constexpr Pixel paper = 0x00806040;  // frame background: distinct channels, top byte 0

// Fixture strip: every glyph of the table that the tests draw gets ink in the
// columns 0..width-3 of rows 1..14; the rest of the strip stays 0, except a
// few probe bytes for the widening test in the unused columns past 1,557.
struct FontFixture : ::testing::Test {
    static std::vector<uint8_t> strip;
    static EmbeddedResource table[1];
    ResourceTable previous{};
    std::vector<Pixel> frame;

    static void ink_glyph(uint8_t character) {
        const int32_t column = glyph_column(character);
        const int32_t width = glyph_widths[glyph_index(character)];
        for (int32_t r = 1; r <= 14; ++r) {
            for (int32_t c = 0; c < width - 2; ++c) strip[r * font_atlas_width + column + c] = 255;
        }
    }

    void SetUp() override {
        strip.assign(strip_bytes, 0);
        for (const uint8_t c : {'A', 'I', 'a', '$'}) ink_glyph(c);
        const uint8_t probes[] = {0, 109, 127, 128, 255};
        for (int i = 0; i < 5; ++i) strip[1600 + i] = probes[i];
        previous = installed_resource_table();
        table[0] = EmbeddedResource{"#107", "RAW", strip.data(), strip.size()};
        install_resource_table(table, 1);
        ASSERT_NE(load_font_atlas(), nullptr);
        frame.assign(frame_pixels, paper);
    }
    void TearDown() override { install_resource_table(previous.table, previous.count); }

    Pixel at(int32_t x, int32_t y) const { return frame[y * frame_width + x]; }
};
std::vector<uint8_t> FontFixture::strip;
EmbeddedResource FontFixture::table[1];

TEST_F(FontFixture, WidensEachByteBySignExtension) {
    struct Case {
        int32_t column;
        Pixel expected;
    };
    const Case cases[] = {{1600, 0x00000000},
                          {1601, 0x006D6D6D},
                          {1602, 0x007F7F7F},
                          {1603, 0xFFFFFF80},
                          {1604, 0xFFFFFFFF}};
    EXPECT_EQ(load_font_atlas(), font_atlas);
    for (const Case& c : cases)
        EXPECT_EQ(font_atlas[c.column], c.expected) << "column " << c.column;
    // Row stride 2,048: the first ink row of "A" is row 1.
    EXPECT_EQ(font_atlas[0], 0u);
    EXPECT_EQ(font_atlas[font_atlas_width], ink);
}

TEST(GlyphTable, IndexAndColumnOfCharacters) {
    struct Case {
        int32_t character;
        int32_t index;
        int32_t column;
    };
    const Case cases[] = {
        {'A', 0, 0},
        {'B', 1, 22},
        {'a', 26, 560},
        {'1', 52, 1108},
        {'2', 53, 1119},
        {'!', 62, 1317},
        {' ', 71, 1415},
        {'$', 72, 1429},
        {0xE9, 77, 1535},
        {'\t', 78, 1557},
        {'%', 78, 1557},
        {'\n', 78, 1557},
        {0x141, 0, 0},              // only the low byte is looked up
        {-(256 - 0xE9), 77, 1535},  // a signed char of 0xE9
    };
    for (const Case& c : cases) {
        EXPECT_EQ(glyph_index(c.character), c.index) << "character " << c.character;
        EXPECT_EQ(glyph_column(c.character), c.column) << "character " << c.character;
    }
}

// Each "A" of a long line, probed at one pixel inside its ink (hit by its own
// shadow, then its glyph) and one below the ink inside its shadow box only.
struct WeightCase {
    int32_t position;
    int32_t glyph;
    int32_t shadow;
};

void expect_weights(const FontFixture& f, int32_t x, int32_t y, const WeightCase& c) {
    const int32_t pen = x + 22 * c.position;
    EXPECT_EQ(f.at(pen + 5, y + 5), blended(subtracted(paper, ink, c.shadow), ink, c.glyph))
        << "position " << c.position;
    // Atlas row 17 is empty, so the shadow there only takes its rounding term.
    EXPECT_EQ(f.at(pen + 5, y + 19), subtracted(paper, 0, c.shadow)) << "position " << c.position;
}

TEST_F(FontFixture, TypingInWeightsAtCounterTen) {
    const std::string line(24, 'A');
    draw_text_in(frame.data(), line.c_str(), 20, 30, 10);
    const WeightCase cases[] = {{0, 255, 63}, {4, 255, 63}, {5, 240, 60},
                                {19, 16, 4},  {20, 0, 0},   {23, 0, 0}};
    for (const WeightCase& c : cases) expect_weights(*this, 20, 30, c);
}

TEST_F(FontFixture, FadingOutWeightsAtCounterZeroAndSix) {
    const std::string line(24, 'A');
    draw_text_out(frame.data(), line.c_str(), 20, 30, 0);
    for (const WeightCase& c : {WeightCase{0, 255, 63}, WeightCase{23, 255, 63}})
        expect_weights(*this, 20, 30, c);

    frame.assign(frame_pixels, paper);
    draw_text_out(frame.data(), line.c_str(), 20, 30, 6);
    const WeightCase cases[] = {{0, 0, 0},     {2, 0, 0},     {3, 15, 3},
                                {17, 239, 59}, {18, 255, 63}, {23, 255, 63}};
    for (const WeightCase& c : cases) expect_weights(*this, 20, 30, c);
}

// Counters where 2 x counter or 3 x counter no longer fits in 32 bits: the
// weights are those of the formula, so a page stays fully typed in (glyph 255,
// shadow 63) and fully faded out (0 and 0) instead of wrapping back.
TEST_F(FontFixture, WeightsHoldForCountersNearAndPast2To31) {
    const std::string line(24, 'A');
    const int32_t counters[] = {715827882,  715827883,  1073741823,
                                1073741824, 2147483646, 2147483647};
    for (const int32_t counter : counters) {
        frame.assign(frame_pixels, paper);
        draw_text_in(frame.data(), line.c_str(), 20, 30, counter);
        for (const int32_t p : {0, 23}) expect_weights(*this, 20, 30, WeightCase{p, 255, 63});
        frame.assign(frame_pixels, paper);
        draw_text_out(frame.data(), line.c_str(), 20, 30, counter);
        for (const int32_t p : {0, 23}) expect_weights(*this, 20, 30, WeightCase{p, 0, 0});
    }
}

TEST_F(FontFixture, LineFeedReturnsThePenAndUsesAPosition) {
    // Counter 1: position 0 at 32, the line feed at 16, position 2 at 0. Had
    // the line feed not counted, the second "A" would be drawn at 16.
    draw_text_in(frame.data(), "A\nA", 40, 50, 1);
    EXPECT_EQ(at(45, 55), blended(subtracted(paper, ink, 8), ink, 32));
    EXPECT_EQ(at(45, 50 + 24 + 5),
              subtracted(paper, ink, 0));   // second line, weight 0: shadow only
    EXPECT_EQ(at(40 + 22 + 5, 55), paper);  // nothing was drawn after the first "A"
    // The second line's shadow box, one pixel left of the start: untouched.
    EXPECT_EQ(at(41, 50 + 24 + 5), paper);
}

TEST_F(FontFixture, CharacterOutsideTheTableDrawsNothingAndDoesNotAdvance) {
    draw_text_in(frame.data(), "A%A", 40, 50, 1);  // "%" uses position 1
    EXPECT_EQ(at(45, 55), blended(subtracted(paper, ink, 8), ink, 32));
    // The second "A" stands right after the first, at weight 0.
    EXPECT_EQ(at(40 + 22 + 5, 55), subtracted(paper, ink, 0));
    EXPECT_EQ(at(40 + 44 + 5, 55), paper);
}

TEST_F(FontFixture, EmptyPageDrawsNothing) {
    ASSERT_STREQ(text_pages[0].text, "");
    for (const int32_t counter : {0, 10, 1000}) {
        draw_text_in(frame.data(), text_pages[0].text, 156, 344, counter);
        draw_text_out(frame.data(), text_pages[0].text, 156, 344, counter);
    }
    EXPECT_TRUE(std::all_of(frame.begin(), frame.end(), [](Pixel p) { return p == paper; }));
}

TEST_F(FontFixture, SpaceLowersOnlyItsShadowBoxByOne) {
    const Pixel background = 0x40FF0100;  // a zero blue byte and a top byte: both stay
    frame.assign(frame_pixels, background);
    draw_text_in(frame.data(), " ", 100, 200, 100);
    for (int32_t y = 190; y < 230; ++y) {
        for (int32_t x = 90; x < 130; ++x) {
            const bool in_box = x >= 102 && x < 102 + 14 && y >= 202 && y < 202 + 20;
            EXPECT_EQ(at(x, y), in_box ? 0x40FE0000u : background) << x << "," << y;
        }
    }
}

TEST_F(FontFixture, GlyphsPaintOnlyInkAndTakeTheirWidth) {
    // "I" is 10 wide with ink in its first 8 columns; "$" is 24 wide.
    draw_glyph(frame.data(), 'I', 10, 10, 255);
    for (int32_t x = 8; x < 24; ++x) {
        EXPECT_EQ(at(x, 10), paper) << x;  // atlas row 0 is empty
        EXPECT_EQ(at(x, 11), x >= 10 && x < 18 ? blended(paper, ink, 255) : paper) << x;
    }
    draw_glyph_shadow(frame.data(), '$', 100, 100, 63);
    EXPECT_EQ(at(100 + 21, 101), subtracted(paper, ink, 63));
    EXPECT_EQ(at(100 + 23, 119), subtracted(paper, 0, 63));
    EXPECT_EQ(at(100 + 24, 119), paper);
    EXPECT_EQ(at(100, 120), paper);
}

struct MissingFont : ::testing::Test {
    ResourceTable previous{};
    void SetUp() override { previous = installed_resource_table(); }
    void TearDown() override {
        install_resource_table(previous.table, previous.count);
        restore_real_process();
    }
};

TEST_F(MissingFont, MissingOrShortStripEndsStartUp) {
    static std::vector<uint8_t> short_strip(strip_bytes - 1, 0);
    static const EmbeddedResource other[] = {
        {"#112", "RAW", short_strip.data(), short_strip.size()}};
    static const EmbeddedResource short_font[] = {
        {"#107", "RAW", short_strip.data(), short_strip.size()}};
    struct Case {
        const EmbeddedResource* table;
        size_t count;
    };
    for (const Case& c : {Case{nullptr, 0}, Case{other, 1}, Case{short_font, 1}}) {
        RecordingProcess& record = install_recording_process();
        install_resource_table(c.table, c.count);
        try {
            load_font_atlas();
            ADD_FAILURE() << "load_font_atlas returned";
        } catch (const ProcessExited& exited) {
            EXPECT_EQ(exited.code, 0);
        }
        EXPECT_EQ(record.messages, std::vector<std::string>{"Error: cannot lock resources!"});
        EXPECT_EQ(record.exits, std::vector<int>{0});
    }
}

}  // namespace
