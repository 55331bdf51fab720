#pragma once
// Conversion of frame rows into the display's pixel layout.
#include <cstddef>
#include <cstdint>

#include "raster/pixel.h"

// Reads count Pixels from source, writes exactly count destination pixels from
// destination on, and touches nothing else.
using PixelConverter = void (*)(const Pixel* source, void* destination, int32_t count);

PixelConverter select_converter(uint32_t bit_count, uint32_t red_mask, uint32_t green_mask,
                                uint32_t blue_mask);

void convert_xrgb32(const Pixel* source, void* destination, int32_t count);
void convert_xbgr32(const Pixel* source, void* destination, int32_t count);
void convert_rgb24(const Pixel* source, void* destination, int32_t count);
void convert_bgr24(const Pixel* source, void* destination, int32_t count);
void convert_rgb565(const Pixel* source, void* destination, int32_t count);
void convert_bgr565(const Pixel* source, void* destination, int32_t count);
void convert_rgb555(const Pixel* source, void* destination, int32_t count);
void convert_bgr555(const Pixel* source, void* destination, int32_t count);

// The copy under convert_xrgb32: SSE2 blocks where x86 SIMD is compiled, a
// plain copy elsewhere.
void copy_blocks(void* destination, const void* source, size_t byte_count);
