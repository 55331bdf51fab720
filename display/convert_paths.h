#pragma once
// Every converter in every instruction set this build compiled. The public
// converters in converters.h use the widest variant the processor supports
// (or the pinned path allows, see raster/simd_paths.h); tests and benchmarks
// walk the whole list. All variants of a converter give the same bytes.
#include <cstdint>

#include "display/converters.h"

struct ConverterVariant {
    const char* name;  // "<converter>/<path>", the path as simd_path_name gives it
    PixelConverter convert;
    int32_t bytes_per_pixel;
};

// The variants this processor supports, each converter's narrowest first.
int32_t converter_variant_count();
const ConverterVariant& converter_variant_at(int32_t index);
// The variant that a public converter (convert_xrgb32 ... convert_bgr555)
// forwards to now; nullptr for any other function.
const ConverterVariant* converter_active_variant(PixelConverter public_converter);

void convert_xrgb32_scalar(const Pixel* source, void* destination, int32_t count);
void convert_xbgr32_scalar(const Pixel* source, void* destination, int32_t count);
void convert_rgb24_scalar(const Pixel* source, void* destination, int32_t count);
void convert_bgr24_scalar(const Pixel* source, void* destination, int32_t count);
void convert_rgb565_scalar(const Pixel* source, void* destination, int32_t count);
void convert_bgr565_scalar(const Pixel* source, void* destination, int32_t count);
void convert_rgb555_scalar(const Pixel* source, void* destination, int32_t count);
void convert_bgr555_scalar(const Pixel* source, void* destination, int32_t count);

void convert_xrgb32_sse2(const Pixel* source, void* destination, int32_t count);
void convert_xbgr32_sse2(const Pixel* source, void* destination, int32_t count);
void convert_rgb24_sse2(const Pixel* source, void* destination, int32_t count);
void convert_bgr24_sse2(const Pixel* source, void* destination, int32_t count);
void convert_rgb565_sse2(const Pixel* source, void* destination, int32_t count);
void convert_bgr565_sse2(const Pixel* source, void* destination, int32_t count);
void convert_rgb555_sse2(const Pixel* source, void* destination, int32_t count);
void convert_bgr555_sse2(const Pixel* source, void* destination, int32_t count);

void convert_rgb24_ssse3(const Pixel* source, void* destination, int32_t count);
void convert_bgr24_ssse3(const Pixel* source, void* destination, int32_t count);
