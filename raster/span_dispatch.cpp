// The public span operations: each forwards to the widest path the
// processor supports and the pinned ceiling allows (see raster/simd_paths.h).
#include <cstdint>

#include "raster/simd_paths.h"
#include "raster/span.h"
#include "raster/span_paths.h"

namespace {

// Narrowest first, so the last supported entry is the fastest.
const SpanPath* const compiled_paths[] = {
    &span_path_scalar,
#if QUORVEL_SIMD_X86
    &span_path_sse2,    &span_path_avx2, &span_path_avx512,
#endif
#if QUORVEL_SIMD_NEON
    &span_path_neon,
#endif
#if QUORVEL_SIMD_WASM
    &span_path_simd128,
#endif
};
constexpr int32_t compiled_count = sizeof(compiled_paths) / sizeof(compiled_paths[0]);

SimdPath path_kind(const SpanPath& path) {
    SimdPath kind = SimdPath::scalar;
    simd_path_named(path.name, &kind);
    return kind;
}

struct PathList {
    const SpanPath* paths[compiled_count];
    int32_t count;
    // The path to take under each ceiling.
    const SpanPath* active[simd_path_total];
};

PathList find_supported() {
    PathList list{};
    for (const SpanPath* path : compiled_paths) {
        if (span_path_supported(*path)) list.paths[list.count++] = path;
    }
    for (const SimdPath ceiling : all_simd_paths) {
        const SpanPath* active = &span_path_scalar;
        for (int32_t i = 0; i < list.count; ++i) {
            if (static_cast<int32_t>(path_kind(*list.paths[i])) <= static_cast<int32_t>(ceiling)) {
                active = list.paths[i];
            }
        }
        list.active[static_cast<int32_t>(ceiling)] = active;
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
    for (const SpanPath* compiled : compiled_paths) {
        if (compiled == &path) return simd_path_available(path_kind(path));
    }
    return false;
}

int32_t span_path_count() { return supported().count; }

const SpanPath& span_path_at(int32_t index) { return *supported().paths[index]; }

const SpanPath& span_active_path() {
    return *supported().active[static_cast<int32_t>(simd_path_ceiling())];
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
