// 16-bit 5-5-5 displays, red high or red low; bit 15 stays 0.
#include "display/convert_pixel.h"
#include "display/converters.h"

// Each Pixel is packed by pack_rgb555 and written as two bytes at offset 2 * i; a count of zero or
// less writes nothing.
void convert_rgb555(const Pixel* source, void* destination, int32_t count) {
    uint8_t* out = static_cast<uint8_t*>(destination);
    for (int32_t i = 0; i < count; ++i) store_u16(out + 2 * i, pack_rgb555(source[i]));
}

// As above with pack_bgr555's layout.
void convert_bgr555(const Pixel* source, void* destination, int32_t count) {
    uint8_t* out = static_cast<uint8_t*>(destination);
    for (int32_t i = 0; i < count; ++i) store_u16(out + 2 * i, pack_bgr555(source[i]));
}
