// The window icon: the built-in pixels match the committed drawing, and the
// icon builder refuses a broken drawing, naming the line.
#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "platform/resources.h"
#include "tools/icon_builder/icon_scale.h"
#include "tools/icon_builder/icon_source.h"

namespace {

std::string read_drawing() {
    std::ifstream in(QUORVEL_SOURCE_DIR "/assets/icon/quorvel_icon.txt", std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

TEST(Icon, BuiltInPixelsAreTheDrawnThirtyTwoPixelPicture) {
    const ResourceBytes r = find_resource("IDI_MAIN", "RGBA");
    ASSERT_NE(r.data, nullptr);
    ASSERT_EQ(r.size, 32u * 32u * 4u);
    static IconSource icon;
    const std::string text = read_drawing();
    const IconSourceResult parsed = parse_icon_source("icon", text.c_str(), icon);
    ASSERT_TRUE(parsed.ok) << parsed.message;
    ASSERT_EQ(icon.picture_count, 2);
    EXPECT_EQ(icon.pictures[0].size, 32);
    EXPECT_EQ(icon.pictures[1].size, 16);
    EXPECT_EQ(0, std::memcmp(r.data, icon.pictures[0].rgba, r.size));
    // Rounded corners are see-through, the middle is not.
    EXPECT_EQ(r.data[3], 0);
    EXPECT_EQ(r.data[(16 * 32 + 16) * 4 + 3], 255);
}

TEST(Icon, BrokenDrawingsAreRefusedWithTheirLine) {
    const struct {
        const char* text;
        const char* message;
    } cases[] = {
        {"colour a 12345G\n", "icon:1: a colour is six hexadecimal digits"},
        {"colour a 123456\ncolour a 654321\n", "icon:2: this letter already has a colour"},
        {"colour a 123456\nicon 24\n", "icon:2: icons are 16 or 32 pixels square"},
        {"colour a 123456\nicon 16\naaaaaaaaaaaaaaaa\naaaaaaaaaaaaaaa\n",
         "icon:4: row 1 is 15 pixels wide"},
        {"colour a 123456\nicon 16\naaaaaaaaaaaaaaab\n",
         "icon:3: column 15: letter 'b' has no colour"},
        {"colour a 123456\nicon 16\naaaaaaaaaaaaaaaa\n", "icon:2: icon 16 has 1 rows, it needs 16"},
        {"colour a 123456\npicture 16\n", "icon:2: expected \"colour ...\" or \"icon <size>\""},
        {"// nothing drawn\ncolour a 123456\n", "icon:2: no icon in the drawing"},
    };
    static IconSource icon;
    for (const auto& c : cases) {
        const IconSourceResult r = parse_icon_source("icon", c.text, icon);
        EXPECT_FALSE(r.ok) << c.text;
        EXPECT_EQ(std::string(r.message).rfind(c.message, 0), 0u) << r.message;
    }
}

}  // namespace

namespace {

// A source of the given size where every pixel is one colour.
std::vector<uint8_t> filled(int32_t size, uint8_t r, uint8_t g, uint8_t b, uint8_t a) {
    std::vector<uint8_t> rgba;
    for (int32_t i = 0; i < size * size; ++i) rgba.insert(rgba.end(), {r, g, b, a});
    return rgba;
}

TEST(IconScale, WholeNumberEnlargementsCopyEachPixelIntoItsBlock) {
    static IconSource icon;
    const std::string text = read_drawing();
    ASSERT_TRUE(parse_icon_source("icon", text.c_str(), icon).ok);
    const IconPicture& source = icon.pictures[0];
    ASSERT_EQ(source.size, 32);
    for (const int32_t size : {64, 128, 256}) {
        const std::vector<uint8_t> out = scale_icon(source.rgba, 32, size);
        ASSERT_EQ(out.size(), static_cast<size_t>(size) * size * 4);
        const int32_t factor = size / 32;
        int32_t mismatches = 0;
        for (int32_t y = 0; y < size; ++y) {
            for (int32_t x = 0; x < size; ++x) {
                const uint8_t* want = source.rgba + ((y / factor) * 32 + x / factor) * 4;
                const uint8_t* got = out.data() + (y * size + x) * 4;
                // A see-through pixel's colour does not matter.
                if (want[3] == 0 && got[3] == 0) continue;
                if (std::memcmp(want, got, 4) != 0) ++mismatches;
            }
        }
        EXPECT_EQ(mismatches, 0) << size;
    }
}

TEST(IconScale, OneAndAHalfTimesAveragesTheCoveredAreas) {
    // A 2x2 source: opaque red, see-through, opaque blue, half-transparent
    // white. Scaled to 3x3, the middle pixel covers a quarter of each; the
    // edge middles cover half of two; corners are copies.
    const uint8_t source[16] = {255, 0, 0, 255, 0, 255, 0, 0, 0, 0, 255, 255, 255, 255, 255, 128};
    const std::vector<uint8_t> out = scale_icon(source, 2, 3);
    const struct {
        int32_t x, y;
        uint8_t rgba[4];
    } cases[] = {
        {0, 0, {255, 0, 0, 255}},
        {2, 0, {0, 0, 0, 0}},  // see-through: no colour
        {0, 2, {0, 0, 255, 255}},
        {2, 2, {255, 255, 255, 128}},
        {1, 0, {255, 0, 0, 128}},    // red and see-through: red at half alpha
        {0, 1, {128, 0, 128, 255}},  // red over blue: 255 * 255 / 510 rounds up to 128
        // red 255 + blue 255 + white 128: alpha (255+0+255+128)/4 = 159.5 -> 160;
        // red (255*255 + 128*255) / 638 = 153, blue (255*255 + 128*255) / 638,
        // green 128*255 / 638 = 51.
        {1, 1, {153, 51, 153, 160}},
    };
    for (const auto& c : cases) {
        const uint8_t* got = out.data() + (c.y * 3 + c.x) * 4;
        for (int i = 0; i < 4; ++i)
            EXPECT_EQ(got[i], c.rgba[i]) << c.x << "," << c.y << " channel " << i;
    }
}

TEST(IconScale, UniformPicturesStayUniformAtEverySize) {
    const std::vector<uint8_t> source = filled(32, 0x41, 0x4C, 0x51, 255);
    for (const int32_t size : {16, 48, 64, 100, 256}) {
        const std::vector<uint8_t> out = scale_icon(source.data(), 32, size);
        for (size_t i = 0; i < out.size(); i += 4) {
            ASSERT_EQ(std::memcmp(out.data() + i, source.data(), 4), 0) << size << " at " << i / 4;
        }
    }
}

}  // namespace
