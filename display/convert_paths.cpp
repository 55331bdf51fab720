// The converter variants this build compiled, and the public converters,
// each forwarding to the widest variant the dispatch may take.
#include "display/convert_paths.h"

#include <string_view>

#include "raster/simd_paths.h"
#if QUORVEL_SIMD_NEON
#include "display/convert_neon.h"
#endif
#if QUORVEL_SIMD_WASM
#include "display/convert_simd128.h"
#endif

namespace {

// Each converter's variants narrowest first.
const ConverterVariant compiled[] = {
    {"convert_xrgb32/scalar", convert_xrgb32_scalar, 4},
#if QUORVEL_SIMD_WASM
    {"convert_xrgb32/simd128", convert_xrgb32_simd128, 4},
#endif
#if QUORVEL_SIMD_NEON
    {"convert_xrgb32/neon", convert_xrgb32_neon, 4},
#endif
#if QUORVEL_SIMD_X86
    {"convert_xrgb32/sse2", convert_xrgb32_sse2, 4},
#endif
    {"convert_xbgr32/scalar", convert_xbgr32_scalar, 4},
#if QUORVEL_SIMD_WASM
    {"convert_xbgr32/simd128", convert_xbgr32_simd128, 4},
#endif
#if QUORVEL_SIMD_NEON
    {"convert_xbgr32/neon", convert_xbgr32_neon, 4},
#endif
#if QUORVEL_SIMD_X86
    {"convert_xbgr32/sse2", convert_xbgr32_sse2, 4},
#endif
    {"convert_rgb24/scalar", convert_rgb24_scalar, 3},
#if QUORVEL_SIMD_WASM
    {"convert_rgb24/simd128", convert_rgb24_simd128, 3},
#endif
#if QUORVEL_SIMD_NEON
    {"convert_rgb24/neon", convert_rgb24_neon, 3},
#endif
#if QUORVEL_SIMD_X86
    {"convert_rgb24/sse2", convert_rgb24_sse2, 3},
    {"convert_rgb24/ssse3", convert_rgb24_ssse3, 3},
#endif
    {"convert_bgr24/scalar", convert_bgr24_scalar, 3},
#if QUORVEL_SIMD_WASM
    {"convert_bgr24/simd128", convert_bgr24_simd128, 3},
#endif
#if QUORVEL_SIMD_NEON
    {"convert_bgr24/neon", convert_bgr24_neon, 3},
#endif
#if QUORVEL_SIMD_X86
    {"convert_bgr24/sse2", convert_bgr24_sse2, 3},
    {"convert_bgr24/ssse3", convert_bgr24_ssse3, 3},
#endif
    {"convert_rgb565/scalar", convert_rgb565_scalar, 2},
#if QUORVEL_SIMD_WASM
    {"convert_rgb565/simd128", convert_rgb565_simd128, 2},
#endif
#if QUORVEL_SIMD_NEON
    {"convert_rgb565/neon", convert_rgb565_neon, 2},
#endif
#if QUORVEL_SIMD_X86
    {"convert_rgb565/sse2", convert_rgb565_sse2, 2},
#endif
    {"convert_bgr565/scalar", convert_bgr565_scalar, 2},
#if QUORVEL_SIMD_WASM
    {"convert_bgr565/simd128", convert_bgr565_simd128, 2},
#endif
#if QUORVEL_SIMD_NEON
    {"convert_bgr565/neon", convert_bgr565_neon, 2},
#endif
#if QUORVEL_SIMD_X86
    {"convert_bgr565/sse2", convert_bgr565_sse2, 2},
#endif
    {"convert_rgb555/scalar", convert_rgb555_scalar, 2},
#if QUORVEL_SIMD_WASM
    {"convert_rgb555/simd128", convert_rgb555_simd128, 2},
#endif
#if QUORVEL_SIMD_NEON
    {"convert_rgb555/neon", convert_rgb555_neon, 2},
#endif
#if QUORVEL_SIMD_X86
    {"convert_rgb555/sse2", convert_rgb555_sse2, 2},
#endif
    {"convert_bgr555/scalar", convert_bgr555_scalar, 2},
#if QUORVEL_SIMD_WASM
    {"convert_bgr555/simd128", convert_bgr555_simd128, 2},
#endif
#if QUORVEL_SIMD_NEON
    {"convert_bgr555/neon", convert_bgr555_neon, 2},
#endif
#if QUORVEL_SIMD_X86
    {"convert_bgr555/sse2", convert_bgr555_sse2, 2},
#endif
};
// Number of variants this build compiled. It sizes VariantList::variants, so every compiled entry
// has room even if all of them turn out to be available.
constexpr int32_t compiled_count = sizeof(compiled) / sizeof(compiled[0]);

// The public converters, in the order of their slots below.
enum Layout : int32_t {
    xrgb32,
    xbgr32,
    rgb24,
    bgr24,
    rgb565,
    bgr565,
    rgb555,
    bgr555,
    // Must stay last: it sizes layout_names, the publics table and each row of
    // VariantList::active. A new layout needs its name and its public converter added at the same
    // index in both.
    layout_count
};
// Compared exactly against the text before '/' in each variant name. A name placed at the wrong
// index would send one public converter to another layout's variant.
const std::string_view layout_names[layout_count] = {
    "convert_xrgb32", "convert_xbgr32", "convert_rgb24",  "convert_bgr24",
    "convert_rgb565", "convert_bgr565", "convert_rgb555", "convert_bgr555"};

// Returns the text before the first '/'. With no '/', find gives npos and substr returns the whole
// name.
std::string_view converter_part(const ConverterVariant& v) {
    const std::string_view name = v.name;
    return name.substr(0, name.find('/'));
}

// Looks up the text after '/'. The path starts as scalar, so a lookup that leaves it untouched
// counts as scalar. With no '/', npos + 1 wraps to 0 and the whole name is looked up.
SimdPath path_part(const ConverterVariant& v) {
    const std::string_view name = v.name;
    SimdPath path = SimdPath::scalar;
    simd_path_named(name.substr(name.find('/') + 1), &path);
    return path;
}

// variants points into compiled, in compiled order, for the entries the processor can run. count
// is how many of those slots are filled.
struct VariantList {
    const ConverterVariant* variants[compiled_count];
    int32_t count;
    // The converter to call for each layout under each ceiling.
    const ConverterVariant* active[simd_path_total][layout_count];
};

// Builds the table in two passes. First it filters compiled by simd_path_available. Then, for
// every ceiling and layout, it scans the filtered list and keeps the last variant of that layout
// whose path value is no greater than the ceiling. Because each converter's variants are listed
// narrowest first, the last match is the widest one allowed. For rgb24 on x86, with sse2 allowed
// but ssse3 above the ceiling, the scan matches scalar, then sse2, and skips ssse3.
VariantList find_supported() {
    // Value-initialised, so count starts at 0 and every active slot starts null.
    VariantList list{};
    for (const ConverterVariant& variant : compiled) {
        if (simd_path_available(path_part(variant))) list.variants[list.count++] = &variant;
    }
    for (const SimdPath ceiling : all_simd_paths) {
        for (int32_t layout = 0; layout < layout_count; ++layout) {
            // A reference, so the assignment below writes into the table itself.
            const ConverterVariant*& active = list.active[static_cast<int32_t>(ceiling)][layout];
            for (int32_t i = 0; i < list.count; ++i) {
                const ConverterVariant& v = *list.variants[i];
                if (converter_part(v) == layout_names[layout] &&
                    static_cast<int32_t>(path_part(v)) <= static_cast<int32_t>(ceiling)) {
                    // Later matches overwrite earlier ones, which is what makes the widest allowed
                    // variant win.
                    active = &v;
                }
            }
        }
    }
    return list;
}

// The static local is built once, on the first call from any public function, and C++ makes that
// initialisation thread-safe. After that the set of variants never changes. The ceiling, however,
// is read on each call.
const VariantList& supported() {
    static const VariantList list = find_supported();
    return list;
}

// Reads simd_path_ceiling() on every call, so a new ceiling applies to the next conversion without
// rebuilding the table.
PixelConverter active(Layout layout) {
    return supported().active[static_cast<int32_t>(simd_path_ceiling())][layout]->convert;
}

}  // namespace

int32_t converter_variant_count() { return supported().count; }

// index must lie in [0, converter_variant_count()); the array is not checked.
const ConverterVariant& converter_variant_at(int32_t index) { return *supported().variants[index]; }

const ConverterVariant* converter_active_variant(PixelConverter public_converter) {
    // Must follow Layout order, because the matching index selects the row slot.
    const PixelConverter publics[layout_count] = {convert_xrgb32, convert_xbgr32, convert_rgb24,
                                                  convert_bgr24,  convert_rgb565, convert_bgr565,
                                                  convert_rgb555, convert_bgr555};
    for (int32_t layout = 0; layout < layout_count; ++layout) {
        if (publics[layout] == public_converter) {
            return supported().active[static_cast<int32_t>(simd_path_ceiling())][layout];
        }
    }
    // Reached for any function that is not one of the eight public converters.
    return nullptr;
}

// Each public converter forwards count unchanged. What happens on zero or negative counts is up to
// the chosen variant.
void convert_xrgb32(const Pixel* source, void* destination, int32_t count) {
    active(xrgb32)(source, destination, count);
}

void convert_xbgr32(const Pixel* source, void* destination, int32_t count) {
    active(xbgr32)(source, destination, count);
}

void convert_rgb24(const Pixel* source, void* destination, int32_t count) {
    active(rgb24)(source, destination, count);
}

void convert_bgr24(const Pixel* source, void* destination, int32_t count) {
    active(bgr24)(source, destination, count);
}

void convert_rgb565(const Pixel* source, void* destination, int32_t count) {
    active(rgb565)(source, destination, count);
}

void convert_bgr565(const Pixel* source, void* destination, int32_t count) {
    active(bgr565)(source, destination, count);
}

void convert_rgb555(const Pixel* source, void* destination, int32_t count) {
    active(rgb555)(source, destination, count);
}

void convert_bgr555(const Pixel* source, void* destination, int32_t count) {
    active(bgr555)(source, destination, count);
}
