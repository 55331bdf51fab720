// 16-bit 5-6-5 displays, red high or red low.
#include "display/convert_pixel.h"
#include "display/converters.h"

void convert_rgb565(const Pixel* source, void* destination, int32_t count) {
    uint8_t* out = static_cast<uint8_t*>(destination);
    for (int32_t i = 0; i < count; ++i) store_u16(out + 2 * i, pack_rgb565(source[i]));
}

void convert_bgr565(const Pixel* source, void* destination, int32_t count) {
    uint8_t* out = static_cast<uint8_t*>(destination);
    for (int32_t i = 0; i < count; ++i) store_u16(out + 2 * i, pack_bgr565(source[i]));
}
