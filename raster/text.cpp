#include <cstring>

#include "raster/font.h"

namespace {

constexpr int32_t line_height = 24;
constexpr int32_t shadow_offset = 2;

// 16 x (characters started so far - i), clamped to a weight. Computed wide so
// that a text clock left running for a long time cannot overflow.
int32_t fade_weight(int32_t per_frame, int32_t counter, int32_t i) {
    const int64_t w = 16 * (static_cast<int64_t>(per_frame) * counter - i);
    if (w < 0) return 0;
    if (w > 255) return 255;
    return static_cast<int32_t>(w);
}

// Shared walk of both directions. typing_in: glyph weight w and shadow w >> 2;
// fading out: the complements 255 - w and (255 - w) >> 2.
void draw_page(Pixel* frame, const char* text, int32_t x, int32_t y, int32_t counter,
               bool typing_in) {
    const int32_t per_frame = typing_in ? 2 : 3;
    const size_t length = std::strlen(text);
    int32_t pen_x = x;
    int32_t pen_y = y;
    for (size_t i = 0; i < length; ++i) {
        const uint8_t byte = static_cast<uint8_t>(text[i]);
        if (byte == '\n') {
            pen_x = x;
            pen_y += line_height;
            continue;  // still uses up position i of the fade
        }
        const int32_t width = glyph_widths[glyph_index(byte)];
        if (width == 0) continue;  // not in the font: nothing drawn, no advance
        const int32_t w = fade_weight(per_frame, counter, static_cast<int32_t>(i));
        const int32_t glyph_weight = typing_in ? w : 255 - w;
        draw_glyph_shadow(frame, byte, pen_x + shadow_offset, pen_y + shadow_offset,
                          glyph_weight >> 2);
        draw_glyph(frame, byte, pen_x, pen_y, glyph_weight);
        pen_x += width;
    }
}

}  // namespace

void draw_text_in(Pixel* frame, const char* text, int32_t x, int32_t y, int32_t counter) {
    draw_page(frame, text, x, y, counter, true);
}

void draw_text_out(Pixel* frame, const char* text, int32_t x, int32_t y, int32_t counter) {
    draw_page(frame, text, x, y, counter, false);
}
