#pragma once
// The converters' block paths in WebAssembly's 128-bit SIMD. Only the web
// build that the page picks where the browser has SIMD compiles them
// (QUORVEL_SIMD_WASM).
#include <cstddef>
#include <cstdint>

#include "raster/pixel.h"

void convert_xrgb32_simd128(const Pixel* source, void* destination, int32_t count);
void convert_xbgr32_simd128(const Pixel* source, void* destination, int32_t count);
void convert_rgb24_simd128(const Pixel* source, void* destination, int32_t count);
void convert_bgr24_simd128(const Pixel* source, void* destination, int32_t count);
void convert_rgb565_simd128(const Pixel* source, void* destination, int32_t count);
void convert_bgr565_simd128(const Pixel* source, void* destination, int32_t count);
void convert_rgb555_simd128(const Pixel* source, void* destination, int32_t count);
void convert_bgr555_simd128(const Pixel* source, void* destination, int32_t count);
