// The public converters of arm64 NEON builds: the NEON block path where the
// processor has Advanced SIMD, the one-pixel path otherwise, picked once.
// convert_xrgb32 (convert_xrgb32.cpp) is a copy_blocks, picked here too.
#include "display/convert_neon.h"
#include "display/convert_scalar.h"
#include "display/converters.h"
#include "platform/cpu_neon.h"

namespace {

// Used only to initialise the static path of each public converter below; the caller then jumps
// straight to the chosen function on every call.
PixelConverter pick(PixelConverter neon, PixelConverter scalar) { return cpu_has_neon() ? neon : scalar; }

}  // namespace

void convert_xbgr32(const Pixel* source, void* destination, int32_t count) {
    // The choice is made on the first call and kept for the rest of the run; C++ runs this static
    // initialisation only once, even when two threads make that first call together, so
    // cpu_has_neon is asked once per converter rather than once per row.
    static const PixelConverter path = pick(convert_xbgr32_neon, convert_xbgr32_scalar);
    path(source, destination, count);
}

void convert_rgb24(const Pixel* source, void* destination, int32_t count) {
    static const PixelConverter path = pick(convert_rgb24_neon, convert_rgb24_scalar);
    path(source, destination, count);
}

void convert_bgr24(const Pixel* source, void* destination, int32_t count) {
    static const PixelConverter path = pick(convert_bgr24_neon, convert_bgr24_scalar);
    path(source, destination, count);
}

void convert_rgb565(const Pixel* source, void* destination, int32_t count) {
    static const PixelConverter path = pick(convert_rgb565_neon, convert_rgb565_scalar);
    path(source, destination, count);
}

void convert_bgr565(const Pixel* source, void* destination, int32_t count) {
    static const PixelConverter path = pick(convert_bgr565_neon, convert_bgr565_scalar);
    path(source, destination, count);
}

void convert_rgb555(const Pixel* source, void* destination, int32_t count) {
    static const PixelConverter path = pick(convert_rgb555_neon, convert_rgb555_scalar);
    path(source, destination, count);
}

void convert_bgr555(const Pixel* source, void* destination, int32_t count) {
    static const PixelConverter path = pick(convert_bgr555_neon, convert_bgr555_scalar);
    path(source, destination, count);
}

// convert_xrgb32 calls this with count * sizeof(Pixel) bytes, so the straight 32-bit copy also
// takes the NEON path where the processor has it.
void copy_blocks(void* destination, const void* source, size_t byte_count) {
    // A flag rather than a PixelConverter, because the copy's parameters differ from a
    // converter's; like the paths above, it is fixed on the first call.
    static const bool neon = cpu_has_neon();
    (neon ? copy_blocks_neon : copy_blocks_scalar)(destination, source, byte_count);
}
