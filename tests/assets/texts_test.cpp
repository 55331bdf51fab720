// The eight pages of the invitation against what the text code needs of them:
// only characters of the font, every line inside the frame with its shadow,
// the documented line counts and positions, the byte counts and longest lines
// that set each page's schedule and reach, and that schedule against the
// frames the timeline gives each page.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "effects/scenes.h"
#include "raster/font.h"
#include "runtime/timeline.h"
#include "tools/capture/show_clock.h"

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

// Pixels of a line as drawn: the sum of its glyph widths, without the shadow.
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
                << "page " << p << " byte " << (t - text_pages[p].text) << " is 0x" << std::hex
                << int(c);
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
        {1, 0, -1, false}, {9, 8, 2, false},  {9, 7, -1, false},
        {7, 4, -1, false}, {8, 6, 2, false},  {8, 6, -1, false},
        {7, 3, -1, false}, {7, 3, -1, false}, {7, 3, -1, true},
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
        EXPECT_EQ(length > 0 && text_pages[p].text[length - 1] == '\n', layout[p].final_line_feed)
            << "page " << p;
    }
}

TEST(TextPages, EveryLineFitsBesideTheFrameEdgeWithItsShadow) {
    for (int32_t p = 0; p < text_page_count; ++p) {
        for (const std::string& line : lines_of(text_pages[p].text)) {
            EXPECT_LE(page_x + width_of(line) + shadow, frame_width)
                << "page " << p << ": \"" << line << "\"";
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

// What each page holds: bytes (line feeds included) and its longest line in
// characters and in pixels. The byte count fixes how long the page types in
// and fades out; the longest line, how far it reaches toward the right edge.
struct PageRow {
    int32_t page;
    size_t bytes;
    size_t longest_chars;
    int32_t longest_pixels;
};
constexpr PageRow page_rows[] = {
    {1, 159, 25, 469}, {2, 145, 23, 459}, {3, 80, 26, 481}, {4, 102, 22, 408},
    {5, 114, 25, 468}, {6, 66, 22, 436},  {7, 57, 24, 442}, {8, 45, 20, 381},
};

TEST(TextPages, BytesAndLongestLineAsListed) {
    for (const PageRow& row : page_rows) {
        const char* text = text_pages[row.page].text;
        const std::vector<std::string> lines = lines_of(text);
        EXPECT_EQ(std::strlen(text), row.bytes) << "page " << row.page;
        size_t most_chars = 0;
        int32_t most_pixels = 0;
        bool one_line_has_both = false;
        for (const std::string& line : lines) {
            most_chars = std::max(most_chars, line.size());
            most_pixels = std::max(most_pixels, width_of(line));
            one_line_has_both |=
                line.size() == row.longest_chars && width_of(line) == row.longest_pixels;
        }
        EXPECT_EQ(most_chars, row.longest_chars) << "page " << row.page;
        EXPECT_EQ(most_pixels, row.longest_pixels) << "page " << row.page;
        EXPECT_TRUE(one_line_has_both)
            << "page " << row.page << ": the longest line by characters is the widest";
    }
}

// The pixel count of a line is what the text code advances by: glyph_index
// and the width table agree with the reckoning above.
TEST(TextPages, LineWidthsAreThePenAdvance) {
    for (int32_t p = 1; p < text_page_count; ++p) {
        for (const std::string& line : lines_of(text_pages[p].text)) {
            int32_t pen = 0;
            for (const char c : line) pen += glyph_widths[glyph_index(static_cast<uint8_t>(c))];
            EXPECT_EQ(pen, width_of(line)) << "page " << p << ": \"" << line << "\"";
        }
    }
}

// Frames from the start of each timeline event to the start of the next, on
// the show clock of 50 ms frames and 120 ms rows, with the cursor rule of the
// main loop (each field compared on its own, one step per frame at most).
std::vector<int32_t> frames_per_event() {
    std::vector<int32_t> frames(timeline_length, 0);
    int32_t current = 0;
    for (int32_t k = 0; current < timeline_length - 2; ++k) {
        const ShowPosition at = show_position(k);
        const TimelineEvent& next = timeline[current + 1];
        if (next.order <= at.order && next.row <= at.row) ++current;
        ++frames[current];
    }
    return frames;
}

// Typing in puts down two characters a frame and takes each from 0 to full in
// 8 frames; fading out takes three a frame and 6 frames each. Each page must
// be complete before its events end: fully typed before the fade starts, and
// gone before the next event.
TEST(TextPages, EveryPageTypesInAndFadesOutWithinItsEvents) {
    const std::vector<int32_t> frames = frames_per_event();
    constexpr int32_t typing_in = 0x01;
    constexpr int32_t keep_clock = 0x04;
    int32_t checked = 0;
    for (int32_t e = 0; e < timeline_length; ++e) {
        const TimelineEvent& event = timeline[e];
        if (event.handler != scene_page || (event.flags & keep_clock) != 0) continue;
        const int32_t page = event.flags >> 4;
        ASSERT_GE(page, 1);
        ASSERT_LT(page, text_page_count);
        // The clock runs 0, 1, ... over this event and any that keep it.
        int32_t last_counter = frames[e] - 1;
        for (int32_t f = e + 1; f < timeline_length && timeline[f].handler == scene_page &&
                                (timeline[f].flags & keep_clock) != 0;
             ++f) {
            last_counter += frames[f];
        }
        const int32_t last = static_cast<int32_t>(std::strlen(text_pages[page].text)) - 1;
        // The last character is at full weight (in) or gone (out) once
        // 16 x (per frame x counter - last) reaches 255, that is 16.
        const int32_t per_frame = (event.flags & typing_in) ? 2 : 3;
        const int32_t needed = (last + 16 + per_frame - 1) / per_frame;
        EXPECT_LE(needed, last_counter)
            << "event " << e << ", page " << page
            << ((event.flags & typing_in) ? " typing in" : " fading out");
        ++checked;
    }
    EXPECT_EQ(checked, 16);
}

}  // namespace
