// The copy under convert_xrgb32: whole 64-byte blocks, then single bytes.
#include <cstdint>
#include <cstring>

#include "display/converters.h"

void copy_blocks(void* destination, const void* source, size_t byte_count) {
    uint8_t* out = static_cast<uint8_t*>(destination);
    const uint8_t* in = static_cast<const uint8_t*>(source);
    for (; byte_count >= 64; byte_count -= 64, in += 64, out += 64) {
        std::memcpy(out, in, 64);
    }
    for (; byte_count > 0; --byte_count) *out++ = *in++;
}
