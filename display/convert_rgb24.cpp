// 24-bit displays with blue in the first byte: the Pixel's three low bytes.
#include "display/convert_pixel.h"
#include "display/converters.h"

void convert_rgb24(const Pixel* source, void* destination, int32_t count) {
    uint8_t* out = static_cast<uint8_t*>(destination);
    for (int32_t i = 0; i < count; ++i) store_rgb24(out + 3 * i, source[i]);
}
