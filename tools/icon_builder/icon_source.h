#pragma once
// Reading the icon drawing (assets/icon/quorvel_icon.txt): a palette of named
// colours and one picture per size, each pixel a palette letter.
#include <cstdint>

constexpr int32_t icon_max_size = 32;
constexpr int32_t icon_max_pictures = 4;

struct IconPicture {
    int32_t size;  // square: size × size pixels
    uint8_t rgba[icon_max_size * icon_max_size * 4];
};

struct IconSource {
    IconPicture pictures[icon_max_pictures];
    int32_t picture_count;
};

struct IconSourceResult {
    bool ok;
    char message[256];  // what is wrong and where, when !ok
};

// Parses `text` (the whole file, NUL-terminated) into `icon`. `source_name`
// only labels the error messages.
IconSourceResult parse_icon_source(const char* source_name, const char* text, IconSource& icon);
