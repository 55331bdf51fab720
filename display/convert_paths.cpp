// The list of converter variants this processor can run.
#include "display/convert_paths.h"
#if QUORVEL_SIMD_NEON
#include "display/convert_neon.h"
#include "display/convert_scalar.h"
#include "platform/cpu_neon.h"
#endif

namespace {

struct Entry {
    ConverterVariant variant;
    bool needs_extension;  // SSSE3 on x86-64, Advanced SIMD on arm64
};

const Entry entries[] = {
#if QUORVEL_SIMD_X86
    {{"convert_rgb24/sse2", convert_rgb24_sse2, 3}, false},
    {{"convert_rgb24/ssse3", convert_rgb24_ssse3, 3}, true},
    {{"convert_bgr24/sse2", convert_bgr24_sse2, 3}, false},
    {{"convert_bgr24/ssse3", convert_bgr24_ssse3, 3}, true},
#endif
#if QUORVEL_SIMD_NEON
    // Every converter has a NEON block path and the scalar one it falls back to.
    {{"convert_xrgb32/scalar", convert_xrgb32_scalar, 4}, false},
    {{"convert_xbgr32/scalar", convert_xbgr32_scalar, 4}, false},
    {{"convert_rgb24/scalar", convert_rgb24_scalar, 3}, false},
    {{"convert_bgr24/scalar", convert_bgr24_scalar, 3}, false},
    {{"convert_rgb565/scalar", convert_rgb565_scalar, 2}, false},
    {{"convert_bgr565/scalar", convert_bgr565_scalar, 2}, false},
    {{"convert_rgb555/scalar", convert_rgb555_scalar, 2}, false},
    {{"convert_bgr555/scalar", convert_bgr555_scalar, 2}, false},
    {{"convert_xrgb32/neon", convert_xrgb32_neon, 4}, true},
    {{"convert_xbgr32/neon", convert_xbgr32_neon, 4}, true},
    {{"convert_rgb24/neon", convert_rgb24_neon, 3}, true},
    {{"convert_bgr24/neon", convert_bgr24_neon, 3}, true},
    {{"convert_rgb565/neon", convert_rgb565_neon, 2}, true},
    {{"convert_bgr565/neon", convert_bgr565_neon, 2}, true},
    {{"convert_rgb555/neon", convert_rgb555_neon, 2}, true},
    {{"convert_bgr555/neon", convert_bgr555_neon, 2}, true},
#endif
};

struct VariantList {
    const ConverterVariant* variants[sizeof(entries) / sizeof(entries[0])];
    int32_t count;
};

VariantList find_supported() {
    VariantList list{};
    bool extension = false;
#if QUORVEL_SIMD_X86
    extension = __builtin_cpu_supports("ssse3");
#endif
#if QUORVEL_SIMD_NEON
    extension = cpu_has_neon();
#endif
    for (const Entry& entry : entries) {
        if (!entry.needs_extension || extension) list.variants[list.count++] = &entry.variant;
    }
    return list;
}

const VariantList& supported() {
    static const VariantList list = find_supported();
    return list;
}

}  // namespace

int32_t converter_variant_count() { return supported().count; }

const ConverterVariant& converter_variant_at(int32_t index) { return *supported().variants[index]; }
