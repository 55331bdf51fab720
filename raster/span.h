#pragma once
// Exact per-channel colour operations over spans of consecutive Pixels.
// Destination first, then source, then count, then weight. Only the low byte of
// a weight counts. A count of 0 or less is an empty span.
#include <cstdint>

#include "raster/pixel.h"

void span_blend(Pixel* destination, const Pixel* source, int32_t count, int32_t weight);
void span_blend_inked(Pixel* destination, const Pixel* source, int32_t count, int32_t weight);
void span_add_weighted(Pixel* destination, const Pixel* source, int32_t count, int32_t weight);
void span_subtract_weighted(Pixel* destination, const Pixel* source, int32_t count, int32_t weight);
void span_darken(Pixel* destination, int32_t count, int32_t amount);
void span_add(Pixel* destination, const Pixel* source, int32_t count);
Pixel scale_pixel(Pixel pixel, int32_t factor);
