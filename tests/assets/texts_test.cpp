// The eight pages of the invitation against what the text code needs of them:
// only characters of the font, every line inside the frame with its shadow,
// and the documented line counts and positions.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "raster/font.h"

namespace {

constexpr int32_t page_x = 156;
constexpr int32_t line_height = 24;
constexpr int32_t shadow = 2;
constexpr int32_t shadow_box_rows = 22;  // 20 glyph rows, shadow 2 lower

// A page's lines: its text split at line feeds; a final line feed ends the
// last line and does not start another.
std::vector<std::string> lines_of(const char* text) {
    std::vector<std::string> lines;
    if (*text == '\0') return lines;
    std::string line;
    for (const char* t = text; *t != '\0'; ++t) {
        if (*t == '\n') {
            lines.push_back(line);
            line.clear();
        } else {
            line += *t;
        }
    }
    if (text[std::strlen(text) - 1] != '\n') lines.push_back(line);
    return lines;
}

int32_t width_of(const std::string& line) {
    int32_t width = 0;
    for (const char c : line) {
        int32_t n = 0;
        while (n < glyph_count && glyph_chars[n] != static_cast<uint8_t>(c)) ++n;
        width += glyph_widths[n];
    }
    return width;
}

int32_t first_line_y(int32_t page) { return 368 - line_height * text_pages[page].line_offset; }

TEST(TextPages, OnlyCharactersOfTheFontAndLineFeeds) {
    for (int32_t p = 0; p < text_page_count; ++p) {
        for (const char* t = text_pages[p].text; *t != '\0'; ++t) {
            const uint8_t c = static_cast<uint8_t>(*t);
            EXPECT_TRUE(c == '\n' || std::memchr(glyph_chars, c, glyph_count) != nullptr)
                << "page " << p << " byte " << (t - text_pages[p].text) << " is 0x" << std::hex << int(c);
        }
    }
}

TEST(TextPages, LineCountsOffsetsAndEmptyLinesAsLaidOut) {
    const struct {
        int32_t line_offset;
        size_t lines;
        int32_t empty_line;  // the one empty line, or -1
        bool final_line_feed;
    } layout[text_page_count] = {
        {1, 0, -1, false}, {9, 8, 2, false}, {9, 7, -1, false}, {7, 4, -1, false}, {8, 6, 2, false},
        {8, 6, -1, false}, {7, 3, -1, false}, {7, 3, -1, false}, {7, 3, -1, true},
    };
    EXPECT_STREQ(text_pages[0].text, "");
    for (int32_t p = 0; p < text_page_count; ++p) {
        const std::vector<std::string> lines = lines_of(text_pages[p].text);
        EXPECT_EQ(text_pages[p].line_offset, layout[p].line_offset) << "page " << p;
        ASSERT_EQ(lines.size(), layout[p].lines) << "page " << p;
        for (size_t i = 0; i < lines.size(); ++i) {
            EXPECT_EQ(lines[i].empty(), static_cast<int32_t>(i) == layout[p].empty_line)
                << "page " << p << " line " << i;
        }
        const size_t length = std::strlen(text_pages[p].text);
        EXPECT_EQ(length > 0 && text_pages[p].text[length - 1] == '\n', layout[p].final_line_feed) << "page " << p;
    }
}

TEST(TextPages, EveryLineFitsBesideTheFrameEdgeWithItsShadow) {
    for (int32_t p = 0; p < text_page_count; ++p) {
        for (const std::string& line : lines_of(text_pages[p].text)) {
            EXPECT_LE(page_x + width_of(line) + shadow, frame_width) << "page " << p << ": \"" << line << "\"";
        }
    }
}

TEST(TextPages, FirstAndLastLinesStayInsideTheFrame) {
    for (int32_t p = 1; p < text_page_count; ++p) {
        const int32_t lines = static_cast<int32_t>(lines_of(text_pages[p].text).size());
        const int32_t last_y = first_line_y(p) + line_height * (lines - 1);
        EXPECT_GE(first_line_y(p), 0) << "page " << p;
        EXPECT_LE(last_y + shadow_box_rows, frame_height) << "page " << p;
    }
}

TEST(TextPages, ContactAddressesAndCreditsAreIndented) {
    const std::vector<std::string> contact = lines_of(text_pages[7].text);
    ASSERT_EQ(contact.size(), 3u);
    for (size_t i = 1; i < 3; ++i) {
        EXPECT_EQ(contact[i].rfind(" ", 0), 0u) << contact[i];
        EXPECT_NE(contact[i][1], ' ') << "indented by exactly one space: " << contact[i];
    }
    EXPECT_NE(contact[1].find("example.org"), std::string::npos) << contact[1];
    EXPECT_NE(contact[2].find('@'), std::string::npos) << contact[2];
    EXPECT_NE(contact[2].find("example.com"), std::string::npos) << contact[2];

    const std::vector<std::string> credits = lines_of(text_pages[8].text);
    ASSERT_EQ(credits.size(), 3u);
    for (size_t i = 1; i < 3; ++i) {
        EXPECT_EQ(credits[i].rfind("  ", 0), 0u) << credits[i];
        EXPECT_NE(credits[i][2], ' ') << "indented by exactly two spaces: " << credits[i];
    }
}

}  // namespace
