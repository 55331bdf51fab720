#pragma once
// The bitmap font and the pages of invitation text.
#include <cstdint>

#include "raster/pixel.h"

constexpr int32_t font_atlas_width = 2048;
constexpr int32_t font_atlas_height = 20;
constexpr int32_t glyph_count = 78;

extern Pixel* font_atlas;
extern const uint8_t glyph_chars[glyph_count];
extern const uint8_t glyph_widths[glyph_count + 1];

struct TextPage {
    const char* text;
    int32_t line_offset;
};
constexpr int32_t text_page_count = 9;
extern const TextPage text_pages[text_page_count];

// Widens resource "#107" into the atlas; a missing or short resource or a failed
// allocation ends the program through fatal_error("cannot lock resources!").
Pixel* load_font_atlas();
int32_t glyph_index(int32_t character);
int32_t glyph_column(int32_t character);
void draw_glyph(Pixel* frame, int32_t character, int32_t x, int32_t y, int32_t weight);
void draw_glyph_shadow(Pixel* frame, int32_t character, int32_t x, int32_t y, int32_t weight);
void draw_text_in(Pixel* frame, const char* text, int32_t x, int32_t y, int32_t counter);
void draw_text_out(Pixel* frame, const char* text, int32_t x, int32_t y, int32_t counter);
