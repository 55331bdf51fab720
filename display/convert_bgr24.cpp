// 24-bit displays with red in the first byte.
#include "display/convert_pixel.h"
#include "display/converters.h"

void convert_bgr24(const Pixel* source, void* destination, int32_t count) {
    uint8_t* out = static_cast<uint8_t*>(destination);
    for (int32_t i = 0; i < count; ++i) store_bgr24(out + 3 * i, source[i]);
}
