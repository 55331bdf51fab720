/*
 * Adds each logo_layer row onto target, stepping rows by frame_width, at the given weight.
 */
#include "effects/backdrop.h"
#include "raster/span.h"

void draw_logo(Pixel* target, int32_t weight) {
    for (int32_t r = 0; r < logo_height; ++r) {
        span_add_weighted(target + r * frame_width, logo_layer + r * logo_width, logo_width,
                          weight);
    }
}
