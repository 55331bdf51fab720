// 32-bit displays with red in the low byte; the top byte is written as 0.
#include "display/convert_pixel.h"
#include "display/converters.h"

void convert_xbgr32(const Pixel* source, void* destination, int32_t count) {
    uint8_t* out = static_cast<uint8_t*>(destination);
    for (int32_t i = 0; i < count; ++i) store_u32(out + 4 * i, pack_xbgr32(source[i]));
}
