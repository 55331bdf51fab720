#pragma once
#include <string>

#include "raster/pixel.h"

// Writes the frame as an 8-bit RGB PNG (the top byte is not colour and is
// dropped), through a temporary name. Prints the reason and returns false on
// any failure.
bool write_png_frame(const std::string& path, const Pixel* frame);

// The same for an image of any size (a scaled frame).
bool write_png_image(const std::string& path, const Pixel* pixels, int32_t width, int32_t height);
