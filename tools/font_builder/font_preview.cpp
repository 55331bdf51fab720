/*
 * Draws two PNG previews of the font strip: every glyph enlarged in a grid, and the intro's text
 * pages at their real size. Both fill an RGB Canvas with make_canvas, paint it through put and
 * darken, which both ignore any pixel outside the canvas, and pass its bytes to write_png_file.
 * column_of finds where a glyph starts in the strip by adding up the widths before it, and
 * index_of maps a character to its glyph.
 */
#include "tools/font_builder/font_preview.h"

#include <cstring>
#include <vector>

#include "raster/font.h"
#include "tools/font_builder/png_file.h"

namespace {

// Three bytes per pixel, R, G and B, row after row with no padding, as write_png_file expects for
// three channels.
struct Canvas {
    std::vector<uint8_t> rgb;
    int32_t width;
    int32_t height;
};

Canvas make_canvas(int32_t width, int32_t height, uint32_t colour) {
    Canvas c{std::vector<uint8_t>(static_cast<size_t>(width) * height * 3), width, height};
    for (int32_t i = 0; i < width * height; ++i) {
        c.rgb[i * 3 + 0] = static_cast<uint8_t>(colour >> 16);
        c.rgb[i * 3 + 1] = static_cast<uint8_t>(colour >> 8);
        c.rgb[i * 3 + 2] = static_cast<uint8_t>(colour);
    }
    return c;
}

void put(Canvas& c, int32_t x, int32_t y, uint32_t colour) {
    if (x < 0 || y < 0 || x >= c.width || y >= c.height) return;
    uint8_t* p = &c.rgb[(static_cast<size_t>(y) * c.width + x) * 3];
    p[0] = static_cast<uint8_t>(colour >> 16);
    p[1] = static_cast<uint8_t>(colour >> 8);
    p[2] = static_cast<uint8_t>(colour);
}

// Takes `amount` from every channel, stopping at 0: the shadow's darkening.
void darken(Canvas& c, int32_t x, int32_t y, int32_t amount) {
    if (x < 0 || y < 0 || x >= c.width || y >= c.height) return;
    uint8_t* p = &c.rgb[(static_cast<size_t>(y) * c.width + x) * 3];
    for (int32_t k = 0; k < 3; ++k) p[k] = static_cast<uint8_t>(p[k] > amount ? p[k] - amount : 0);
}

// Glyphs lie side by side in the strip in table order, so glyph 2 starts at glyph_widths[0] +
// glyph_widths[1].
int32_t column_of(int32_t n) {
    int32_t column = 0;
    for (int32_t k = 0; k < n; ++k) column += glyph_widths[k];
    return column;
}

// Returns glyph_count for a character the table lacks, which the page sheet takes to mean the
// character is skipped.
int32_t index_of(uint8_t character) {
    for (int32_t n = 0; n < glyph_count; ++n) {
        if (glyph_chars[n] == character) return n;
    }
    return glyph_count;
}

constexpr int32_t sheet_scale = 3;
constexpr int32_t sheet_margin = 12;

}  // namespace

bool write_glyph_sheet(const char* path, const uint8_t strip[strip_bytes]) {
    constexpr int32_t line_count = 6;
    // Where each line of glyphs begins: five lines of thirteen, and a sixth that takes whatever
    // remains up to glyph_count.
    const int32_t lines[line_count + 1] = {0, 13, 26, 39, 52, 65, glyph_count};
    int32_t widest = 0;
    for (int32_t l = 0; l < line_count; ++l) {
        const int32_t w = column_of(lines[l + 1]) - column_of(lines[l]);
        if (w > widest) widest = w;
    }
    // Each line is 20 strip rows times 3, plus the margin: 72 pixels. Six lines plus the top
    // margin make the canvas 444 pixels tall.
    const int32_t line_height = strip_height * sheet_scale + sheet_margin;
    Canvas c = make_canvas(widest * sheet_scale + 2 * sheet_margin,
                           line_count * line_height + sheet_margin, 0x202830);
    for (int32_t l = 0; l < line_count; ++l) {
        int32_t pen = sheet_margin;
        for (int32_t n = lines[l]; n < lines[l + 1]; ++n) {
            const int32_t first = column_of(n);
            for (int32_t y = 0; y < strip_height; ++y) {
                for (int32_t x = 0; x < glyph_widths[n]; ++x) {
                    const uint8_t v = strip[y * strip_width + first + x];
                    const bool spacing = x >= glyph_widths[n] - 2;
                    // Neighbouring glyph boxes alternate between two shades so their edges show,
                    // the last two columns (the spacing) are darker, and ink and corner pixels
                    // override both.
                    uint32_t colour = (n & 1) ? 0x34404C : 0x2C3640;
                    if (spacing) colour = 0x181E24;
                    if (v == strip_ink) colour = 0xFFFFFF;
                    if (v == strip_corner) colour = 0x6D6D6D;
                    // Each strip pixel becomes a 3 × 3 block.
                    for (int32_t sy = 0; sy < sheet_scale; ++sy) {
                        for (int32_t sx = 0; sx < sheet_scale; ++sx) {
                            put(c, pen + x * sheet_scale + sx,
                                sheet_margin + l * line_height + y * sheet_scale + sy, colour);
                        }
                    }
                }
            }
            pen += glyph_widths[n] * sheet_scale;
        }
    }
    return write_png_file(path, c.rgb.data(), c.width, c.height, 3);
}

bool write_page_sheet(const char* path, const uint8_t strip[strip_bytes]) {
    // The intro's text box: x from 156 to the frame's right edge.
    constexpr int32_t box_width = frame_width - 156;
    constexpr int32_t gap = 8;
    constexpr uint32_t backdrop = 0x414C51;
    int32_t height = gap;
    // The canvas height is summed first. Page 0 is left out; each other page takes 24 pixels per
    // text line plus a gap, and its line count is its newlines plus one.
    for (int32_t p = 1; p < text_page_count; ++p) {
        int32_t lines = 1;
        for (const char* t = text_pages[p].text; *t != '\0'; ++t) lines += *t == '\n';
        height += lines * 24 + gap;
    }
    Canvas c = make_canvas(box_width + 2 * gap, height, 0x101418);
    int32_t top = gap;
    for (int32_t p = 1; p < text_page_count; ++p) {
        int32_t lines = 1;
        for (const char* t = text_pages[p].text; *t != '\0'; ++t) lines += *t == '\n';
        // Only the page's text lines get the backdrop; the gaps keep the darker canvas colour, so
        // each page appears as its own box.
        for (int32_t y = top; y < top + lines * 24; ++y) {
            for (int32_t x = gap; x < gap + box_width; ++x) put(c, x, y, backdrop);
        }
        // Shadow first, then ink, character by character, as the page is typed.
        int32_t pen_x = gap, pen_y = top;
        for (const char* t = text_pages[p].text; *t != '\0'; ++t) {
            if (*t == '\n') {
                pen_x = gap;
                pen_y += 24;
                continue;
            }
            // An unknown character draws nothing and does not move the pen.
            const int32_t n = index_of(static_cast<uint8_t>(*t));
            if (n == glyph_count) continue;
            const int32_t first = column_of(n);
            for (int32_t y = 0; y < strip_height; ++y) {
                for (int32_t x = 0; x < glyph_widths[n]; ++x) {
                    const uint8_t v = strip[y * strip_width + first + x];
                    // The shadow sits 2 pixels right and down, ink darkening by 64 and corner grey
                    // by 28.
                    if (v == strip_ink) darken(c, pen_x + x + 2, pen_y + y + 2, 64);
                    if (v == strip_corner) darken(c, pen_x + x + 2, pen_y + y + 2, 28);
                }
            }
            // Only ink is drawn white; corner grey appears only in the shadow.
            for (int32_t y = 0; y < strip_height; ++y) {
                for (int32_t x = 0; x < glyph_widths[n]; ++x) {
                    if (strip[y * strip_width + first + x] == strip_ink)
                        put(c, pen_x + x, pen_y + y, 0xFFFFFF);
                }
            }
            // The pen moves by the full width, whose last two columns are the glyph's spacing.
            pen_x += glyph_widths[n];
        }
        top += lines * 24 + gap;
    }
    return write_png_file(path, c.rgb.data(), c.width, c.height, 3);
}
