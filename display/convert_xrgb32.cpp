// 32-bit displays in the frame's own layout: a straight copy, top byte included.
#include "display/converters.h"

void convert_xrgb32(const Pixel* source, void* destination, int32_t count) {
    if (count <= 0) return;
    copy_blocks(destination, source, static_cast<size_t>(count) * sizeof(Pixel));
}
