// The 24-bit converters with SSSE3's byte shuffle, for processors that have
// it (checked before this path is ever called).
#include <emmintrin.h>
#include <tmmintrin.h>

#include <cstdint>
#include <cstring>

#include "display/convert_paths.h"
#include "display/convert_pixel.h"
#include "raster/simd_target.h"

// Everything defined from here on may use SSSE3; it all has internal
// linkage, so none of it can stand in for a narrower path's code.
QUORVEL_TARGET_BEGIN("ssse3")

namespace {

// One byte shuffle picks the three bytes of each Pixel in the wanted order;
// index −1 clears the four bytes above.
__m128i pack_rgb24(__m128i p) {
    return _mm_shuffle_epi8(p,
                            _mm_setr_epi8(0, 1, 2, 4, 5, 6, 8, 9, 10, 12, 13, 14, -1, -1, -1, -1));
}

__m128i pack_bgr24(__m128i p) {
    return _mm_shuffle_epi8(p,
                            _mm_setr_epi8(2, 1, 0, 6, 5, 4, 10, 9, 8, 14, 13, 12, -1, -1, -1, -1));
}

#include "display/convert_24_kernels.h"

}  // namespace

void convert_rgb24_ssse3(const Pixel* source, void* destination, int32_t count) {
    rgb24(source, destination, count);
}

void convert_bgr24_ssse3(const Pixel* source, void* destination, int32_t count) {
    bgr24(source, destination, count);
}

QUORVEL_TARGET_END
