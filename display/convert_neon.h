#pragma once
// The converters' block paths in arm64 NEON. Only NEON builds have them
// (QUORVEL_SIMD_NEON), and they may only run where cpu_has_neon() says so.
#include <cstddef>
#include <cstdint>

#include "raster/pixel.h"

void convert_xrgb32_neon(const Pixel* source, void* destination, int32_t count);
void convert_xbgr32_neon(const Pixel* source, void* destination, int32_t count);
void convert_rgb24_neon(const Pixel* source, void* destination, int32_t count);
void convert_bgr24_neon(const Pixel* source, void* destination, int32_t count);
void convert_rgb565_neon(const Pixel* source, void* destination, int32_t count);
void convert_bgr565_neon(const Pixel* source, void* destination, int32_t count);
void convert_rgb555_neon(const Pixel* source, void* destination, int32_t count);
void convert_bgr555_neon(const Pixel* source, void* destination, int32_t count);

void copy_blocks_neon(void* destination, const void* source, size_t byte_count);
