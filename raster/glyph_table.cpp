// The character table and the width table of the font strip. The strip itself
// (resource "#107") is built from assets/font/ by tools/font_builder, which
// checks every glyph of the drawing against these two tables.
#include "raster/font.h"

// Glyph n is the n-th byte; the last one is e acute in Windows-1252 (0xE9).
const uint8_t glyph_chars[glyph_count] = {
    'A', 'B', 'C', 'D', 'E', 'F', 'G', 'H', 'I', 'J', 'K', 'L', 'M',
    'N', 'O', 'P', 'Q', 'R', 'S', 'T', 'U', 'V', 'W', 'X', 'Y', 'Z',
    'a', 'b', 'c', 'd', 'e', 'f', 'g', 'h', 'i', 'j', 'k', 'l', 'm',
    'n', 'o', 'p', 'q', 'r', 's', 't', 'u', 'v', 'w', 'x', 'y', 'z',
    '1', '2', '3', '4', '5', '6', '7', '8', '9', '0',
    '!', ':', ';', '.', ',', ')', '(', '+', '-', ' ', '$', '?', '@', '_', '/',
    0xE9,
};

// Pixels per glyph, the two empty spacing columns included. Entry 78 belongs
// to every character outside the table and is 0: such a character takes no room.
const uint8_t glyph_widths[glyph_count + 1] = {
    22, 22, 22, 22, 22, 22, 22, 22, 10, 22, 22, 22, 22,  // A..M
    22, 22, 22, 22, 22, 22, 22, 22, 22, 22, 22, 22, 22,  // N..Z
    22, 22, 22, 22, 22, 22, 22, 22, 10, 22, 22, 10, 22,  // a..m
    22, 22, 22, 22, 22, 22, 22, 22, 22, 22, 22, 22, 22,  // n..z
    11, 22, 22, 22, 22, 22, 22, 22, 22, 22,              // 1..9 0
    10, 10, 11, 10, 11, 11, 11, 12, 12, 14, 24, 22, 22, 22, 16,  // ! : ; . , ) ( + - space $ ? @ _ /
    22,                                                  // e acute
    0,
};
