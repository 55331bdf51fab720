#include "raster/font.h"
#include "raster/span.h"

int32_t glyph_index(int32_t character) {
    const uint8_t byte = static_cast<uint8_t>(character);
    for (int32_t n = 0; n < glyph_count; ++n) {
        if (glyph_chars[n] == byte) return n;
    }
    return glyph_count;  // the zero-width entry after the last glyph
}

namespace {

// Glyph n starts where the n glyphs before it end.
int32_t column_of_glyph(int32_t n) {
    int32_t column = 0;
    for (int32_t i = 0; i < n; ++i) column += glyph_widths[i];
    return column;
}

using SpanOp = void (*)(Pixel*, const Pixel*, int32_t, int32_t);

// The glyph's 20 atlas rows onto 20 frame rows. A character outside the table
// has width 0 and draws nothing: an empty span is not a span.
void glyph_spans(SpanOp op, Pixel* frame, int32_t character, int32_t x, int32_t y, int32_t weight) {
    const int32_t n = glyph_index(character);
    const int32_t width = glyph_widths[n];
    if (width == 0) return;
    const Pixel* source = font_atlas + column_of_glyph(n);
    Pixel* destination = frame + y * frame_width + x;
    for (int32_t r = 0; r < font_atlas_height; ++r) {
        op(destination, source, width, weight);
        destination += frame_width;
        source += font_atlas_width;
    }
}

}  // namespace

int32_t glyph_column(int32_t character) { return column_of_glyph(glyph_index(character)); }

void draw_glyph(Pixel* frame, int32_t character, int32_t x, int32_t y, int32_t weight) {
    // Blending by weight 0 leaves every byte as it was; skip the 20 spans.
    if ((weight & 0xFF) == 0) return;
    glyph_spans(span_blend_inked, frame, character, x, y, weight);
}

void draw_glyph_shadow(Pixel* frame, int32_t character, int32_t x, int32_t y, int32_t weight) {
    // No shortcut at weight 0: the subtraction still takes its rounding term,
    // so the whole box darkens by 1.
    glyph_spans(span_subtract_weighted, frame, character, x, y, weight);
}
