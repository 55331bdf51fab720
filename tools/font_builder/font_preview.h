#pragma once
// Pictures of the built font strip for people to look at (not embedded).
#include <cstdint>

#include "tools/font_builder/font_source.h"

// Every glyph enlarged three times, in six lines of thirteen, with the glyph
// boxes shaded so that widths and spacing can be checked by eye; the corner
// grey shows as grey.
bool write_glyph_sheet(const char* path, const uint8_t strip[strip_bytes]);

// The eight text pages at their real size, as the intro lays them out: white
// ink with its dark shadow on the backdrop colour, one box per page.
bool write_page_sheet(const char* path, const uint8_t strip[strip_bytes]);
