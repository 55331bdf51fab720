// The shipped font strip "#107", read from the bytes built into the program,
// against the layout the text code relies on: glyph n at the sum of the widths
// before it, ink only in its first width - 2 columns, the documented rows,
// and grey only where a rounded stroke turns a corner.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "platform/resources.h"
#include "raster/font.h"

namespace {

constexpr int32_t strip_bytes = font_atlas_width * font_atlas_height;  // 40,960
// Sum of all 78 widths: 16 glyphs take 10, 11, 12, 14, 16 or 24 columns (193 in all) and the other
// 62 take 22 (1364), giving 1557.
constexpr int32_t strip_end = 1557;  // first column after glyph 77

// Adds up the widths before glyph n; with n = glyph_count it gives the total width of the strip.
int32_t column_of(int32_t n) {
    int32_t column = 0;
    for (int32_t k = 0; k < n; ++k) column += glyph_widths[k];
    return column;
}

// An unknown character maps to glyph_count, whose width entry is 0, so it takes no room.
int32_t index_of(uint8_t character) {
    for (int32_t n = 0; n < glyph_count; ++n) {
        if (glyph_chars[n] == character) return n;
    }
    return glyph_count;
}

std::string describe(int32_t n) {
    return "glyph " + std::to_string(n) + " ('" +
           std::string(1, static_cast<char>(glyph_chars[n])) + "')";
}

TEST(GlyphTable, CharactersStandInTheDocumentedOrder) {
    const char* const expected =
        "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz1234567890!:;.,)(+- $?@_/\xE9";
    ASSERT_EQ(std::strlen(expected), static_cast<size_t>(glyph_count));
    EXPECT_EQ(0, std::memcmp(glyph_chars, expected, glyph_count));
}

TEST(GlyphTable, WidthsAre22ExceptTheNarrowAndWideGlyphs) {
    struct Exception {
        const char* characters;
        uint8_t width;
    };
    const Exception exceptions[] = {
        {"Iil!:.", 10}, {"1;,)(", 11}, {"+-", 12}, {" ", 14}, {"/", 16}, {"$", 24},
    };
    for (int32_t n = 0; n < glyph_count; ++n) {
        uint8_t expected = 22;
        for (const Exception& e : exceptions) {
            // Each character is in at most one set, so the order of the sets does not change the
            // result.
            if (std::strchr(e.characters, glyph_chars[n])) expected = e.width;
        }
        EXPECT_EQ(glyph_widths[n], expected) << describe(n);
    }
    // Reading index glyph_count means the width table holds one entry more than there are glyphs.
    EXPECT_EQ(glyph_widths[glyph_count], 0) << "characters outside the table take no room";
}

TEST(GlyphTable, ColumnsMatchThePublishedExamples) {
    const struct {
        uint8_t character;
        int32_t column;
    } examples[] = {
        {'A', 0},    {'B', 22},   {'a', 560},  {'1', 1108},  {'2', 1119},
        {'!', 1317}, {' ', 1415}, {'$', 1429}, {0xE9, 1535},
    };
    for (const auto& e : examples) {
        EXPECT_EQ(column_of(index_of(e.character)), e.column)
            << "character 0x" << std::hex << int(e.character);
    }
    EXPECT_EQ(column_of(glyph_count), strip_end);
}

class FontStrip : public ::testing::Test {
protected:
    void SetUp() override {
        const ResourceBytes r = find_resource("#107", "RAW");
        // A failed ASSERT in SetUp ends the test before its body runs, so the body never sees a
        // null pointer.
        ASSERT_NE(r.data, nullptr) << "resource #107 is not built in";
        ASSERT_EQ(r.size, static_cast<size_t>(strip_bytes));
        bytes = r.data;
    }
    // Row-major lookup with no bounds check; callers keep x and y inside the strip.
    uint8_t at(int32_t x, int32_t y) const { return bytes[y * font_atlas_width + x]; }
    // Ink inside glyph n's box only; outside the box counts as no ink.
    bool ink_in(int32_t n, int32_t x, int32_t y) const {
        // Only the value 255 counts as ink, so the grey 109 never counts as a neighbour of another
        // grey.
        return x >= 0 && x < glyph_widths[n] && y >= 0 && y < font_atlas_height &&
               at(column_of(n) + x, y) == 255;
    }
    const uint8_t* bytes = nullptr;
};

TEST_F(FontStrip, HoldsOnlyEmptyInkAndCornerGrey) {
    for (int32_t i = 0; i < strip_bytes; ++i) {
        const uint8_t v = bytes[i];
        ASSERT_TRUE(v == 0 || v == 109 || v == 255)
            << "value " << int(v) << " at column " << i % font_atlas_width << ", row "
            << i / font_atlas_width;
    }
}

TEST_F(FontStrip, TopAndBottomRowsAndEverythingPastTheLastGlyphAreEmpty) {
    for (int32_t x = 0; x < font_atlas_width; ++x) {
        // Checked across the full width, spacing columns and the area past the last glyph
        // included.
        EXPECT_EQ(at(x, 0), 0) << "row 0, column " << x;
        EXPECT_EQ(at(x, font_atlas_height - 1), 0) << "row 19, column " << x;
    }
    for (int32_t y = 0; y < font_atlas_height; ++y) {
        for (int32_t x = strip_end; x < font_atlas_width; ++x) {
            ASSERT_EQ(at(x, y), 0) << "column " << x << ", row " << y;
        }
    }
}

// A glyph that did not reach its last ink column, or spilled into the spacing,
// would show that the drawing and the width table disagree.
TEST_F(FontStrip, EveryGlyphFillsItsInkColumnsAndKeepsTwoEmpty) {
    for (int32_t n = 0; n < glyph_count; ++n) {
        const int32_t first = column_of(n);
        const int32_t width = glyph_widths[n];
        bool first_column_used = false, last_column_used = false;
        for (int32_t y = 0; y < font_atlas_height; ++y) {
            first_column_used |= at(first, y) != 0;
            // The last two columns are spacing, so ink ends at width - 3; for a 22-wide glyph that
            // is column 19, with 20 and 21 empty.
            last_column_used |= at(first + width - 3, y) != 0;
            EXPECT_EQ(at(first + width - 2, y), 0) << describe(n) << " row " << y;
            EXPECT_EQ(at(first + width - 1, y), 0) << describe(n) << " row " << y;
        }
        // The blank is the one glyph that must leave both its first and its last ink column
        // unused.
        const bool blank = glyph_chars[n] == ' ';
        EXPECT_EQ(first_column_used, !blank) << describe(n) << " first ink column";
        EXPECT_EQ(last_column_used, !blank) << describe(n) << " last ink column";
    }
}

TEST_F(FontStrip, GlyphsStandInTheirRows) {
    const char* const tall_lower = "bdfhijklt\xE9";  // ascenders, and the dots and accent above
    const char* const descending = "fgjpqy";
    for (int32_t n = 0; n < glyph_count; ++n) {
        const uint8_t c = glyph_chars[n];
        // Start values that any ink pixel overrides; bottom still at -1 afterwards means nothing
        // was drawn.
        int32_t top = font_atlas_height, bottom = -1;
        for (int32_t y = 0; y < font_atlas_height; ++y) {
            for (int32_t x = 0; x < glyph_widths[n]; ++x) {
                // Any non-zero value counts here, so grey corners also set the top and bottom.
                if (at(column_of(n) + x, y) != 0) {
                    if (top > y) top = y;
                    bottom = y;
                }
            }
        }
        if (c == ' ') {
            EXPECT_EQ(bottom, -1) << "the blank draws nothing";
            continue;
        }
        const bool capital_or_digit = (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
        const bool lower = (c >= 'a' && c <= 'z') || c == 0xE9;
        if (capital_or_digit) {
            EXPECT_EQ(top, 1) << describe(n);
            EXPECT_EQ(bottom, 14) << describe(n);
        } else if (lower) {
            // Letters without an ascender, dot or accent start at row 5 instead of row 1.
            EXPECT_EQ(top, std::strchr(tall_lower, c) ? 1 : 5) << describe(n);
            EXPECT_EQ(bottom, std::strchr(descending, c) ? 18 : 14) << describe(n);
        } else if (c == ',' || c == ';') {
            EXPECT_EQ(bottom, 16) << describe(n);
        } else {
            EXPECT_GE(top, 1) << describe(n);
            EXPECT_LE(bottom, 14)
                << describe(n) << " only letters with descenders and the comma go below the line";
        }
    }
}

// The grey is drawn only into the shadow. It belongs on the outside of a
// rounded corner: ink on exactly two sides, one vertical and one horizontal.
TEST_F(FontStrip, GreyOnlyOnTheOuterCornersOfStrokes) {
    int32_t corners = 0;
    for (int32_t n = 0; n < glyph_count; ++n) {
        for (int32_t y = 0; y < font_atlas_height; ++y) {
            for (int32_t x = 0; x < glyph_widths[n]; ++x) {
                if (at(column_of(n) + x, y) != 109) continue;
                ++corners;
                const bool up = ink_in(n, x, y - 1), down = ink_in(n, x, y + 1);
                const bool left = ink_in(n, x - 1, y), right = ink_in(n, x + 1, y);
                // Two inked neighbours, one of them above or below and one to the left or right:
                // exactly the outside of a turn.
                EXPECT_EQ(up + down + left + right, 2)
                    << describe(n) << " grey at " << x << ", " << y;
                EXPECT_NE(up, down)
                    << describe(n) << " grey at " << x << ", " << y << " between two strokes";
                EXPECT_NE(left, right)
                    << describe(n) << " grey at " << x << ", " << y << " between two strokes";
            }
        }
    }
    // Guards against a strip with no grey at all passing every check above by default.
    EXPECT_GT(corners, 0) << "a rounded face has grey corners";
}

}  // namespace
