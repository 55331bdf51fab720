#include <cstdlib>

#include "platform/resources.h"
#include "raster/font.h"
#include "runtime/intro.h"

Pixel* font_atlas = nullptr;

namespace {

constexpr size_t font_bytes = static_cast<size_t>(font_atlas_width) * font_atlas_height;  // 40,960

// A byte read as signed 8-bit and sign-extended over the colour bytes: greys
// below 128 keep a zero top byte, ink (128 and up) gets 0xFF there, which is
// the mark that the glyph pass tests.
Pixel widen_font_byte(uint8_t v) {
    if (v < 128) return static_cast<Pixel>(v) * 0x00010101u;
    return 0xFFFFFF00u | v;
}

}  // namespace

Pixel* load_font_atlas() {
    const ResourceBytes strip = find_resource("#107", "RAW");
    // Drawing reads every byte of the 20 x 2,048 strip, so a short resource
    // would be read past its end: refuse it like a missing one.
    if (strip.data == nullptr || strip.size < font_bytes) {
        fatal_error("cannot lock resources!");
    }
    // The atlas lives for the whole run. A second load (tests start the show
    // more than once) widens into the same block instead of losing it.
    if (font_atlas == nullptr) {
        font_atlas = static_cast<Pixel*>(std::calloc(font_bytes, sizeof(Pixel)));
        if (font_atlas == nullptr) fatal_error("cannot lock resources!");
    }
    for (size_t i = 0; i < font_bytes; ++i) font_atlas[i] = widen_font_byte(strip.data[i]);
    return font_atlas;
}
