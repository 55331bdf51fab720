#pragma once
// The layers made from the embedded picture, and the per-frame backdrop and logo.
#include <cstdint>

#include "raster/pixel.h"

constexpr Pixel backdrop_colour = 0x00414C51;
constexpr int32_t logo_width = 370;
constexpr int32_t logo_height = 58;

extern Pixel background_picture[frame_pixels];
extern Pixel logo_layer[logo_width * logo_height];
extern Pixel black_row[frame_width];
extern int32_t cloud_scroll_a;
extern int32_t cloud_scroll_b;

// Builds the layers from resource "#112"; a missing or short picture ends the
// program through fatal_error("cannot lock resources!").
void prepare_picture();
void draw_backdrop(Pixel* frame, Pixel band_colour);
// A scroll offset as a ring column 0..1279: offsets already in the ring are
// kept, any other value (negative, or past the ring) is taken modulo 1280.
int32_t ring_offset(int32_t offset);
void draw_logo(Pixel* target, int32_t weight);
