#pragma once
// The span operations as one enumeration, so that a test can walk all of them
// through the public entry points or through one vector path.
#include <cstdint>

#include "raster/span.h"
#include "raster/span_paths.h"

enum class Op { blend, blend_inked, add_weighted, subtract_weighted, darken, add };

inline constexpr Op all_ops[] = {
    Op::blend, Op::blend_inked, Op::add_weighted, Op::subtract_weighted, Op::darken, Op::add};

inline const char* op_name(Op op) {
    switch (op) {
        case Op::blend: return "blend";
        case Op::blend_inked: return "blend_inked";
        case Op::add_weighted: return "add_weighted";
        case Op::subtract_weighted: return "subtract_weighted";
        case Op::darken: return "darken";
        case Op::add: return "add";
    }
    return "?";
}

// darken takes w as its amount; add has no weight.
inline void run_public(Op op, Pixel* d, const Pixel* s, int32_t n, int32_t w) {
    switch (op) {
        case Op::blend: span_blend(d, s, n, w); break;
        case Op::blend_inked: span_blend_inked(d, s, n, w); break;
        case Op::add_weighted: span_add_weighted(d, s, n, w); break;
        case Op::subtract_weighted: span_subtract_weighted(d, s, n, w); break;
        case Op::darken: span_darken(d, n, w); break;
        case Op::add: span_add(d, s, n); break;
    }
}

inline void run_path(const SpanPath& path, Op op, Pixel* d, const Pixel* s, int32_t n, int32_t w) {
    switch (op) {
        case Op::blend: path.blend(d, s, n, w); break;
        case Op::blend_inked: path.blend_inked(d, s, n, w); break;
        case Op::add_weighted: path.add_weighted(d, s, n, w); break;
        case Op::subtract_weighted: path.subtract_weighted(d, s, n, w); break;
        case Op::darken: path.darken(d, n, w); break;
        case Op::add: path.add(d, s, n); break;
    }
}
