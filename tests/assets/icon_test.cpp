// The window icon: the built-in pixels match the committed drawing, and the
// icon builder refuses a broken drawing, naming the line.
#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <sstream>
#include <string>

#include "platform/resources.h"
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
        {"colour a 123456\nicon 16\naaaaaaaaaaaaaaaa\naaaaaaaaaaaaaaa\n", "icon:4: row 1 is 15 pixels wide"},
        {"colour a 123456\nicon 16\naaaaaaaaaaaaaaab\n", "icon:3: column 15: letter 'b' has no colour"},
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
