// The public span operations: each forwards to the widest supported path,
// chosen once on first use.
#include <cstdint>

#include "raster/span.h"
#include "raster/span_paths.h"
#if QUORVEL_SIMD_NEON
#include "platform/cpu_neon.h"
#endif

namespace {

// Narrowest first, so the last supported entry is the fastest.
const SpanPath* const compiled_paths[] = {
    &span_path_scalar,
#if QUORVEL_SIMD_X86
    &span_path_sse2, &span_path_avx2, &span_path_avx512,
#endif
#if QUORVEL_SIMD_NEON
    &span_path_neon,
#endif
};
constexpr int32_t compiled_count = sizeof(compiled_paths) / sizeof(compiled_paths[0]);

struct PathList {
    const SpanPath* paths[compiled_count];
    int32_t count;
};

PathList find_supported() {
    PathList list{};
    for (const SpanPath* path : compiled_paths) {
        if (span_path_supported(*path)) list.paths[list.count++] = path;
    }
    return list;
}

const PathList& supported() {
    static const PathList list = find_supported();
    return list;
}

// The wide paths read a whole block of source before writing the block back.
// That equals the pixel-by-pixel walk unless the source starts a little
// before the destination inside the same buffer, where each written pixel
// must feed the next read: such calls take the one-pixel path.
bool source_trails(const Pixel* destination, const Pixel* source, int32_t count) {
    const uintptr_t d = reinterpret_cast<uintptr_t>(destination);
    const uintptr_t s = reinterpret_cast<uintptr_t>(source);
    return s < d && d - s < static_cast<uintptr_t>(count) * sizeof(Pixel);
}

const SpanPath& path_for(const Pixel* destination, const Pixel* source, int32_t count) {
    return source_trails(destination, source, count) ? span_path_scalar : span_active_path();
}

}  // namespace

bool span_path_supported(const SpanPath& path) {
    if (&path == &span_path_scalar) return true;
#if QUORVEL_SIMD_X86
    if (&path == &span_path_sse2) return true;
    __builtin_cpu_init();
    if (&path == &span_path_avx2) return __builtin_cpu_supports("avx2");
    if (&path == &span_path_avx512) {
        return __builtin_cpu_supports("avx512f") && __builtin_cpu_supports("avx512bw");
    }
#endif
#if QUORVEL_SIMD_NEON
    if (&path == &span_path_neon) return cpu_has_neon();
#endif
    return false;
}

int32_t span_path_count() { return supported().count; }

const SpanPath& span_path_at(int32_t index) { return *supported().paths[index]; }

const SpanPath& span_active_path() {
    static const SpanPath* const active = supported().paths[supported().count - 1];
    return *active;
}

// A count of 0 or less is an empty span: nothing is read or written.
void span_blend(Pixel* destination, const Pixel* source, int32_t count, int32_t weight) {
    if (count > 0) path_for(destination, source, count).blend(destination, source, count, weight);
}

void span_blend_inked(Pixel* destination, const Pixel* source, int32_t count, int32_t weight) {
    if (count > 0) {
        path_for(destination, source, count).blend_inked(destination, source, count, weight);
    }
}

void span_add_weighted(Pixel* destination, const Pixel* source, int32_t count, int32_t weight) {
    if (count > 0) {
        path_for(destination, source, count).add_weighted(destination, source, count, weight);
    }
}

void span_subtract_weighted(Pixel* destination, const Pixel* source, int32_t count,
                            int32_t weight) {
    if (count > 0) {
        path_for(destination, source, count).subtract_weighted(destination, source, count, weight);
    }
}

void span_darken(Pixel* destination, int32_t count, int32_t amount) {
    if (count > 0) span_active_path().darken(destination, count, amount);
}

void span_add(Pixel* destination, const Pixel* source, int32_t count) {
    if (count > 0) path_for(destination, source, count).add(destination, source, count);
}
