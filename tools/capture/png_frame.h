#pragma once
#include <string>

#include "raster/pixel.h"

// Writes the frame as an 8-bit RGB PNG (the top byte is not colour and is
// dropped), through a temporary name. Prints the reason and returns false on
// any failure.
bool write_png_frame(const std::string& path, const Pixel* frame);
