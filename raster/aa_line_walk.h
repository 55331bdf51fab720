#pragma once
// The walk of one anti-aliased line: which pixels it covers, with what
// coverage and in what order. draw_aa_line hands every step to plot_coverage;
// the walk is kept apart so that the plot order itself can be inspected.
#include <cstdint>

#include "raster/fixed.h"

namespace aa_line_detail {

// The endpoints are arbitrary 32-bit patterns: sums and differences wrap the
// way 32-bit registers do instead of overflowing.
inline Fixed wrap_add(Fixed a, Fixed b) {
    return static_cast<Fixed>(static_cast<uint32_t>(a) + static_cast<uint32_t>(b));
}
inline Fixed wrap_sub(Fixed a, Fixed b) {
    return static_cast<Fixed>(static_cast<uint32_t>(a) - static_cast<uint32_t>(b));
}
inline int64_t magnitude(Fixed a) { return a < 0 ? -static_cast<int64_t>(a) : a; }
inline Fixed round_fixed(Fixed a) { return fixed_floor(wrap_add(a, 0x8000)); }

// Walks along the major axis `major` with the minor coordinate `minor`; plot
// receives (major, minor, coverage) and maps it back to (x, y).
template <typename PlotMajorMinor>
void walk_along(Fixed major0, Fixed minor0, Fixed major1, Fixed minor1,
                PlotMajorMinor&& plot) {
    if (major0 > major1) {
        swap_int(major0, major1);
        swap_int(minor0, minor1);
    }
    const Fixed gradient = fixed_div(wrap_sub(minor1, minor0), wrap_sub(major1, major0));

    const Fixed end1 = round_fixed(major0);
    const Fixed cross1 = wrap_add(minor0, fixed_mul(gradient, wrap_sub(end1, major0)));
    const int32_t gap1 = fixed_rfrac(wrap_add(major0, 0x8000));
    const int32_t major_pixel1 = end1 >> 16;
    plot(major_pixel1, cross1 >> 16, fixed_mul(fixed_rfrac(cross1), gap1));
    plot(major_pixel1, (cross1 >> 16) + 1, fixed_mul(fixed_frac(cross1), gap1));
    Fixed crossing = wrap_add(cross1, gradient);

    // The far end also takes the complement of its fraction as its gap.
    const Fixed end2 = round_fixed(major1);
    const Fixed cross2 = wrap_add(minor1, fixed_mul(gradient, wrap_sub(end2, major1)));
    const int32_t gap2 = fixed_rfrac(wrap_add(major1, 0x8000));
    const int32_t major_pixel2 = end2 >> 16;
    plot(major_pixel2, cross2 >> 16, fixed_mul(fixed_rfrac(cross2), gap2));
    plot(major_pixel2, (cross2 >> 16) + 1, fixed_mul(fixed_frac(cross2), gap2));

    for (int32_t step = major_pixel1 + 1; step < major_pixel2; ++step) {
        plot(step, crossing >> 16, fixed_rfrac(crossing));
        plot(step, (crossing >> 16) + 1, fixed_frac(crossing));
        crossing = wrap_add(crossing, gradient);
    }
}

}  // namespace aa_line_detail

// Calls plot(x, y, coverage) for every pixel of the line in drawing order.
// A line with equal x or equal y at both ends covers nothing.
template <typename Plot>
void walk_aa_line(Fixed x0, Fixed y0, Fixed x1, Fixed y1, Plot&& plot) {
    using namespace aa_line_detail;
    const Fixed dx = wrap_sub(x1, x0);
    const Fixed dy = wrap_sub(y1, y0);
    if (dx == 0 || dy == 0) return;
    if (magnitude(dy) < magnitude(dx)) {
        walk_along(x0, y0, x1, y1,
                   [&](int32_t x, int32_t y, int32_t coverage) { plot(x, y, coverage); });
    } else {
        walk_along(y0, x0, y1, x1,
                   [&](int32_t y, int32_t x, int32_t coverage) { plot(x, y, coverage); });
    }
}
