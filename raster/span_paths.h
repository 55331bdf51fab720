#pragma once
// The instruction-set paths that carry the span operations. Every path gives
// the same bytes; the public operations in span.h use the widest one this
// processor supports (or the pinned one, see raster/simd_paths.h). Tests and
// benchmarks walk the whole list. A path's name is its simd_path_name.
#include <cstdint>

#include "raster/pixel.h"

using SpanBinary = void (*)(Pixel* destination, const Pixel* source, int32_t count);
using SpanWeighted = void (*)(Pixel* destination, const Pixel* source, int32_t count,
                              int32_t weight);
using SpanConstant = void (*)(Pixel* destination, int32_t count, int32_t amount);

struct SpanPath {
    const char* name;
    SpanWeighted blend;
    SpanWeighted blend_inked;
    SpanWeighted add_weighted;
    SpanWeighted subtract_weighted;
    SpanConstant darken;
    SpanBinary add;
};

// One table per path. Only the scalar one exists in every build; the others
// exist where their instruction set is compiled, and may only be called when
// span_path_supported says the processor has the instructions.
extern const SpanPath span_path_scalar;
extern const SpanPath span_path_sse2;
extern const SpanPath span_path_avx2;
extern const SpanPath span_path_avx512;
#if QUORVEL_SIMD_NEON
extern const SpanPath span_path_neon;
#endif
#if QUORVEL_SIMD_WASM
extern const SpanPath span_path_simd128;
#endif

bool span_path_supported(const SpanPath& path);

// The supported paths, narrowest first; unless the dispatch is pinned, the
// last one is the active one.
int32_t span_path_count();
const SpanPath& span_path_at(int32_t index);
const SpanPath& span_active_path();
