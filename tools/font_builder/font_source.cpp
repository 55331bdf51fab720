// The source is one block per glyph, in the order of the character table:
//
//   glyph A            (the character itself; "space" for the blank, "é" in UTF-8)
//   ......................   20 rows, each exactly as wide as the glyph's width entry
//   ...+############+.....   '#' ink (255), '+' corner grey (109), '.' empty (0)
//
// Lines starting with "//" and blank lines between blocks are ignored. The
// builder refuses a drawing that breaks the layout the text code relies on:
// a wrong width would shift every later glyph, ink in the spacing columns
// would touch the next letter, and a stray grey would show up in the shadow.
#include "tools/font_builder/font_source.h"

#include <cstdio>
#include <cstring>

#include "raster/font.h"

namespace {

constexpr int32_t max_line = 128;

struct Cursor {
    const char* next;
    int32_t line_number;
};

// Copies the next line (without its end) into `line`; false at the end of the text.
bool read_line(Cursor& cursor, char line[max_line], int32_t& length) {
    if (*cursor.next == '\0') return false;
    const char* end = cursor.next;
    while (*end != '\0' && *end != '\n') ++end;
    int32_t n = static_cast<int32_t>(end - cursor.next);
    if (n > 0 && cursor.next[n - 1] == '\r') --n;
    length = n < max_line - 1 ? n : max_line - 1;
    std::memcpy(line, cursor.next, static_cast<size_t>(length));
    line[length] = '\0';
    if (n >= max_line - 1) length = max_line;  // too long: reported by the caller
    cursor.next = *end == '\n' ? end + 1 : end;
    ++cursor.line_number;
    return true;
}

bool is_skipped(const char* line, int32_t length) {
    return length == 0 || (length >= 2 && line[0] == '/' && line[1] == '/');
}

// The byte a block header names: one character, "space", or é written in UTF-8.
int32_t header_character(const char* name) {
    if (std::strcmp(name, "space") == 0) return ' ';
    if (std::strcmp(name, "\xC3\xA9") == 0) return 0xE9;
    if (name[0] != '\0' && name[1] == '\0' && name[0] > ' ' && name[0] < 127) return name[0];
    return -1;
}

FontSourceResult failure(const char* source_name, int32_t line_number, const char* what) {
    FontSourceResult r{false, {}};
    std::snprintf(r.message, sizeof r.message, "%s:%d: %s", source_name,
                  static_cast<int>(line_number), what);
    return r;
}

uint8_t pixel_value(char c) { return c == '#' ? strip_ink : c == '+' ? strip_corner : strip_empty; }

// A grey pixel must sit on the outside of a rounded corner: ink on exactly two
// sides, and those two perpendicular (ink right and below, below and left, ...).
bool corner_is_sound(const uint8_t* strip, int32_t x, int32_t y, int32_t left, int32_t right) {
    auto ink = [&](int32_t cx, int32_t cy) {
        return cx >= left && cx < right && cy >= 0 && cy < strip_height &&
               strip[cy * strip_width + cx] == strip_ink;
    };
    const bool up = ink(x, y - 1), down = ink(x, y + 1);
    const bool west = ink(x - 1, y), east = ink(x + 1, y);
    return up + down + west + east == 2 && up != down && west != east;
}

}  // namespace

FontSourceResult parse_font_source(const char* source_name, const char* text,
                                   uint8_t strip[strip_bytes]) {
    std::memset(strip, 0, strip_bytes);
    Cursor cursor{text, 0};
    char line[max_line];
    char what[200];
    int32_t length = 0;
    int32_t column = 0;

    for (int32_t n = 0; n < glyph_count; ++n) {
        const int32_t width = glyph_widths[n];
        do {
            if (!read_line(cursor, line, length)) {
                std::snprintf(what, sizeof what, "the drawing ends after %d of %d glyphs",
                              static_cast<int>(n), static_cast<int>(glyph_count));
                return failure(source_name, cursor.line_number, what);
            }
        } while (is_skipped(line, length));

        const int32_t character =
            std::strncmp(line, "glyph ", 6) == 0 ? header_character(line + 6) : -1;
        if (character != glyph_chars[n]) {
            std::snprintf(what, sizeof what,
                          "expected the header of glyph %d (character 0x%02X), found \"%s\"",
                          static_cast<int>(n), glyph_chars[n], line);
            return failure(source_name, cursor.line_number, what);
        }
        const int32_t header_line = cursor.line_number;
        char name[16];
        std::snprintf(name, sizeof name, "%.15s", line + 6);

        for (int32_t y = 0; y < strip_height; ++y) {
            if (!read_line(cursor, line, length) || is_skipped(line, length)) {
                std::snprintf(what, sizeof what, "glyph \"%s\" has %d rows, it needs %d", name,
                              static_cast<int>(y), static_cast<int>(strip_height));
                return failure(source_name, header_line, what);
            }
            if (length != width) {
                std::snprintf(what, sizeof what, "row %d is %d columns wide, glyph %d must be %d",
                              static_cast<int>(y), static_cast<int>(length), static_cast<int>(n),
                              static_cast<int>(width));
                return failure(source_name, cursor.line_number, what);
            }
            for (int32_t x = 0; x < width; ++x) {
                const char c = line[x];
                if (c != '#' && c != '+' && c != '.') {
                    std::snprintf(what, sizeof what,
                                  "column %d holds '%c'; only '#', '+' and '.' are allowed",
                                  static_cast<int>(x), c);
                    return failure(source_name, cursor.line_number, what);
                }
                if (c != '.' && (y == 0 || y == strip_height - 1)) {
                    std::snprintf(what, sizeof what, "row %d must stay empty", static_cast<int>(y));
                    return failure(source_name, cursor.line_number, what);
                }
                if (c != '.' && x >= width - 2) {
                    std::snprintf(what, sizeof what, "column %d is spacing and must stay empty",
                                  static_cast<int>(x));
                    return failure(source_name, cursor.line_number, what);
                }
                strip[y * strip_width + column + x] = pixel_value(c);
            }
        }

        for (int32_t y = 0; y < strip_height; ++y) {
            for (int32_t x = column; x < column + width; ++x) {
                if (strip[y * strip_width + x] == strip_corner &&
                    !corner_is_sound(strip, x, y, column, column + width)) {
                    std::snprintf(
                        what, sizeof what,
                        "the '+' in row %d, column %d is not on the outer corner of a stroke",
                        static_cast<int>(y), static_cast<int>(x - column));
                    return failure(source_name, header_line + 1 + y, what);
                }
            }
        }
        column += width;
    }

    while (read_line(cursor, line, length)) {
        if (!is_skipped(line, length)) {
            return failure(source_name, cursor.line_number, "text after the last glyph");
        }
    }
    return FontSourceResult{true, {}};
}
