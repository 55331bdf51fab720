// The list of converter variants this processor can run.
#include "display/convert_paths.h"

namespace {

struct Entry {
    ConverterVariant variant;
    bool needs_ssse3;
};

const Entry entries[] = {
    {{"convert_rgb24/sse2", convert_rgb24_sse2, 3}, false},
    {{"convert_rgb24/ssse3", convert_rgb24_ssse3, 3}, true},
    {{"convert_bgr24/sse2", convert_bgr24_sse2, 3}, false},
    {{"convert_bgr24/ssse3", convert_bgr24_ssse3, 3}, true},
};

struct VariantList {
    const ConverterVariant* variants[sizeof(entries) / sizeof(entries[0])];
    int32_t count;
};

VariantList find_supported() {
    VariantList list{};
    const bool ssse3 = __builtin_cpu_supports("ssse3");
    for (const Entry& entry : entries) {
        if (!entry.needs_ssse3 || ssse3) list.variants[list.count++] = &entry.variant;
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
