#include <cstddef>

#include "effects/backdrop.h"
#include "platform/resources.h"
#include "raster/span.h"
#include "runtime/intro.h"

Pixel background_picture[frame_pixels];
Pixel logo_layer[logo_width * logo_height];
Pixel black_row[frame_width];

namespace {

constexpr int32_t logo_first_row = 422;  // the logo strip sits at the picture's bottom-left
constexpr Pixel white_ink = 0xFFFFFFFFu;

// A layer pixel depends only on its picture byte: each layer starts from a
// fixed pixel and is blended toward white with that byte as the weight. The
// 256 possible results are made once with span_blend itself, so the layers
// carry exactly its rounding (the top byte takes no rounding term).
void blend_table(Pixel start, Pixel (&table)[256]) {
    for (int32_t w = 0; w < 256; ++w) {
        table[w] = start;
        span_blend(&table[w], &white_ink, 1, w);
    }
}

}  // namespace

void prepare_picture() {
    const ResourceBytes picture = find_resource("#112", "RAW");
    // A short picture would be read past its end; it fails like a missing one.
    if (picture.data == nullptr || picture.size < static_cast<size_t>(frame_pixels)) {
        fatal_error("cannot lock resources!");
    }
    const uint8_t* const grey = picture.data;

    Pixel logo_of[256];
    blend_table(0x00000000u, logo_of);
    for (int32_t r = 0; r < logo_height; ++r) {
        const uint8_t* const row = grey + (logo_first_row + r) * frame_width;
        for (int32_t c = 0; c < logo_width; ++c) logo_layer[r * logo_width + c] = logo_of[row[c]];
    }

    Pixel background_of[256];
    blend_table(0xFF000000u | backdrop_colour, background_of);
    for (int32_t i = 0; i < frame_pixels; ++i) background_picture[i] = background_of[grey[i]];

    for (Pixel& p : black_row) p = 0x00000000u;
}
