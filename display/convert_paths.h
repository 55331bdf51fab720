#pragma once
// Converters whose block path exists in more than one instruction set. The
// public converters use the widest supported variant, picked once; tests and
// benchmarks walk every supported one. All variants give the same bytes.
#include <cstdint>

#include "display/converters.h"

struct ConverterVariant {
    const char* name;          // "<converter>/<instruction set>"
    PixelConverter convert;
    int32_t bytes_per_pixel;
};

int32_t converter_variant_count();
const ConverterVariant& converter_variant_at(int32_t index);

void convert_rgb24_sse2(const Pixel* source, void* destination, int32_t count);
void convert_rgb24_ssse3(const Pixel* source, void* destination, int32_t count);
void convert_bgr24_sse2(const Pixel* source, void* destination, int32_t count);
void convert_bgr24_ssse3(const Pixel* source, void* destination, int32_t count);
