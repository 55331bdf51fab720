#pragma once
// Anti-aliased white lines between 16.16 endpoints, clipped pixel by pixel.
#include <cstdint>

#include "raster/fixed.h"
#include "raster/pixel.h"

void plot_coverage(Pixel* frame, int32_t x, int32_t y, int32_t coverage);
void draw_aa_line(Pixel* frame, Fixed x0, Fixed y0, Fixed x1, Fixed y1);
