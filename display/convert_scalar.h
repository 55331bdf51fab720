#pragma once
// Every converter one pixel at a time, with no vector instructions: the path
// a processor without vector registers takes.
#include <cstddef>
#include <cstdint>

#include "raster/pixel.h"

void convert_xrgb32_scalar(const Pixel* source, void* destination, int32_t count);
void convert_xbgr32_scalar(const Pixel* source, void* destination, int32_t count);
void convert_rgb24_scalar(const Pixel* source, void* destination, int32_t count);
void convert_bgr24_scalar(const Pixel* source, void* destination, int32_t count);
void convert_rgb565_scalar(const Pixel* source, void* destination, int32_t count);
void convert_bgr565_scalar(const Pixel* source, void* destination, int32_t count);
void convert_rgb555_scalar(const Pixel* source, void* destination, int32_t count);
void convert_bgr555_scalar(const Pixel* source, void* destination, int32_t count);

void copy_blocks_scalar(void* destination, const void* source, size_t byte_count);
