// The drawing holds, in this order:
//
//   colour k 1C2226        a palette letter and its colour as RRGGBB
//   colour . transparent   a letter for fully transparent pixels
//   icon 32                a picture's size, then that many rows of that many letters
//
// Lines starting with "//" and blank lines outside pictures are ignored.
// Unknown letters, ragged rows and sizes other than 16 and 32 are refused.
#include "tools/icon_builder/icon_source.h"

#include <cstdio>
#include <cstring>

namespace {

// A longer line is reported with length max_line, which never equals an icon size.
constexpr int32_t max_line = 128;

// Indexed by the letter's byte value; used tells an unassigned letter from one set to transparent,
// whose rgba is all zero.
struct PaletteEntry {
    bool used;
    uint8_t rgba[4];
};

// Same line reader as the font source: drops a trailing '\r', moves next past the newline and
// counts lines.
bool read_line(const char*& next, int32_t& line_number, char line[max_line], int32_t& length) {
    if (*next == '\0') return false;
    const char* end = next;
    while (*end != '\0' && *end != '\n') ++end;
    int32_t n = static_cast<int32_t>(end - next);
    if (n > 0 && next[n - 1] == '\r') --n;
    length = n < max_line - 1 ? n : max_line - 1;
    std::memcpy(line, next, static_cast<size_t>(length));
    line[length] = '\0';
    if (n >= max_line - 1) length = max_line;
    next = *end == '\n' ? end + 1 : end;
    ++line_number;
    return true;
}

IconSourceResult failure(const char* source_name, int32_t line_number, const char* what) {
    IconSourceResult r{false, {}};
    std::snprintf(r.message, sizeof r.message, "%s:%d: %s", source_name,
                  static_cast<int>(line_number), what);
    return r;
}

// Takes exactly six hex digits in either case: FF8000 gives 255, 128, 0, with alpha 255.
bool parse_hex_colour(const char* text, uint8_t rgba[4]) {
    if (std::strlen(text) != 6) return false;
    unsigned value = 0;
    for (int32_t i = 0; i < 6; ++i) {
        const char c = text[i];
        const int32_t digit = c >= '0' && c <= '9'   ? c - '0'
                              : c >= 'A' && c <= 'F' ? c - 'A' + 10
                              : c >= 'a' && c <= 'f' ? c - 'a' + 10
                                                     : -1;
        if (digit < 0) return false;
        value = value * 16 + static_cast<unsigned>(digit);
    }
    rgba[0] = static_cast<uint8_t>(value >> 16);
    rgba[1] = static_cast<uint8_t>(value >> 8);
    rgba[2] = static_cast<uint8_t>(value);
    rgba[3] = 255;
    return true;
}

}  // namespace

// The palette is static and cleared on every call, and icon is zeroed so that picture_count starts
// at 0.
IconSourceResult parse_icon_source(const char* source_name, const char* text, IconSource& icon) {
    static PaletteEntry palette[256];
    std::memset(palette, 0, sizeof palette);
    std::memset(&icon, 0, sizeof icon);
    const char* next = text;
    int32_t line_number = 0;
    char line[max_line];
    char what[200];
    int32_t length = 0;

    while (read_line(next, line_number, line, length)) {
        // line[1] can be read safely on a one-character line because read_line NUL-terminates it.
        if (length == 0 || (line[0] == '/' && line[1] == '/')) continue;
        if (std::strncmp(line, "colour ", 7) == 0) {
            // The letter is at offset 7 and the value starts at offset 9; length < 10 catches a
            // line with no value, and offset 8 must be a space.
            const uint8_t letter = static_cast<uint8_t>(line[7]);
            PaletteEntry& entry = palette[letter];
            const char* value = line + 9;
            if (length < 10 || line[8] != ' ')
                return failure(source_name, line_number,
                               "a colour line is \"colour <letter> <RRGGBB or transparent>\"");
            // A letter may be given a colour only once, so a second colour line for it is refused
            // instead of overwriting the first.
            if (entry.used)
                return failure(source_name, line_number, "this letter already has a colour");
            if (std::strcmp(value, "transparent") == 0) {
                std::memset(entry.rgba, 0, 4);
            } else if (!parse_hex_colour(value, entry.rgba)) {
                return failure(source_name, line_number,
                               "a colour is six hexadecimal digits RRGGBB or \"transparent\"");
            }
            entry.used = true;
            continue;
        }
        // Whatever is neither blank, comment nor colour must be an icon header.
        int size = 0;
        if (std::sscanf(line, "icon %d", &size) != 1) {
            std::snprintf(what, sizeof what,
                          "expected \"colour ...\" or \"icon <size>\", found \"%.60s\"", line);
            return failure(source_name, line_number, what);
        }
        if (size != 16 && size != 32)
            return failure(source_name, line_number, "icons are 16 or 32 pixels square");
        // At most icon_max_pictures pictures are kept; one more is refused.
        if (icon.picture_count == icon_max_pictures)
            return failure(source_name, line_number, "too many icons");
        IconPicture& picture = icon.pictures[icon.picture_count++];
        picture.size = size;
        const int32_t header_line = line_number;
        // Inside a picture, blank and comment lines are not skipped: they have the wrong length
        // and are refused.
        for (int32_t y = 0; y < size; ++y) {
            if (!read_line(next, line_number, line, length)) {
                std::snprintf(what, sizeof what, "icon %d has %d rows, it needs %d", size,
                              static_cast<int>(y), size);
                return failure(source_name, header_line, what);
            }
            if (length != size) {
                std::snprintf(what, sizeof what, "row %d is %d pixels wide, icon %d needs %d",
                              static_cast<int>(y), static_cast<int>(length), size, size);
                return failure(source_name, line_number, what);
            }
            for (int32_t x = 0; x < size; ++x) {
                // Any byte, '.' included, is a letter, as long as a colour line named it before
                // this picture.
                const PaletteEntry& entry = palette[static_cast<uint8_t>(line[x])];
                if (!entry.used) {
                    std::snprintf(what, sizeof what, "column %d: letter '%c' has no colour",
                                  static_cast<int>(x), line[x]);
                    return failure(source_name, line_number, what);
                }
                std::memcpy(&picture.rgba[(y * size + x) * 4], entry.rgba, 4);
            }
        }
    }
    // A drawing with only colours, or nothing at all, is refused; the error names the last line
    // read.
    if (icon.picture_count == 0) return failure(source_name, line_number, "no icon in the drawing");
    return IconSourceResult{true, {}};
}
