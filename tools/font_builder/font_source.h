#pragma once
// Reading the drawing of the display face (assets/font/quorvel_face.txt) into
// the bytes of the font strip, with every rule of the strip checked on the way.
#include <cstdint>

constexpr int32_t strip_width = 2048;
constexpr int32_t strip_height = 20;
constexpr int32_t strip_bytes = strip_width * strip_height;  // 40,960

// The three values a strip pixel may hold.
constexpr uint8_t strip_empty = 0;
constexpr uint8_t strip_ink = 255;
constexpr uint8_t strip_corner = 109;  // grey on the outer corners of rounded strokes

struct FontSourceResult {
    bool ok;
    char message[256];  // what is wrong and where, when !ok
};

// Parses `text` (the whole source file, NUL-terminated) into `strip`, which
// receives all 40,960 bytes. `source_name` only labels the error messages.
FontSourceResult parse_font_source(const char* source_name, const char* text,
                                   uint8_t strip[strip_bytes]);
