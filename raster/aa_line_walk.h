#pragma once
// The walk of one anti-aliased line: which pixels it covers, with what
// coverage and in what order. draw_aa_line hands every step to plot_coverage;
// the walk is kept apart so that the plot order itself can be inspected.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <utility>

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
void walk_along(Fixed major0, Fixed minor0, Fixed major1, Fixed minor1, PlotMajorMinor&& plot) {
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

namespace aa_line_detail {

// The walk steps in 32-bit 16.16 sums, so it can follow a line only while both
// spans fit in 32 bits (endpoints less than 32,768 pixels apart). A longer line
// would wrap its deltas and be drawn somewhere else entirely; instead it is cut
// to the part inside a box around the frame, whose spans do fit, and that part
// is walked. Lines that miss the box draw nothing.
constexpr double clip_margin = 1024.0 * 65536.0;
constexpr double clip_left = -clip_margin;
constexpr double clip_top = -clip_margin;
constexpr double clip_right = 640.0 * 65536.0 + clip_margin;
constexpr double clip_bottom = 480.0 * 65536.0 + clip_margin;

// Liang-Barsky: narrows [t0, t1] to where p0 + t·d lies inside the box.
inline bool clip_range(double p0, double d, double low, double high, double& t0, double& t1) {
    if (d == 0.0) return p0 >= low && p0 <= high;
    double ta = (low - p0) / d;
    double tb = (high - p0) / d;
    if (ta > tb) std::swap(ta, tb);
    t0 = std::max(t0, ta);
    t1 = std::min(t1, tb);
    return t0 <= t1;
}

// Cuts a line whose deltas overflow to the box; false when nothing is left.
inline bool clip_long_line(Fixed& x0, Fixed& y0, Fixed& x1, Fixed& y1) {
    const double ax = x0, ay = y0;
    const double dx = static_cast<double>(x1) - ax;
    const double dy = static_cast<double>(y1) - ay;
    double t0 = 0.0, t1 = 1.0;
    if (!clip_range(ax, dx, clip_left, clip_right, t0, t1)) return false;
    if (!clip_range(ay, dy, clip_top, clip_bottom, t0, t1)) return false;
    x0 = static_cast<Fixed>(std::lround(ax + t0 * dx));
    y0 = static_cast<Fixed>(std::lround(ay + t0 * dy));
    x1 = static_cast<Fixed>(std::lround(ax + t1 * dx));
    y1 = static_cast<Fixed>(std::lround(ay + t1 * dy));
    return true;
}

inline bool fits_32(int64_t v) { return v >= INT32_MIN && v <= INT32_MAX; }

}  // namespace aa_line_detail

// Calls plot(x, y, coverage) for every pixel of the line in drawing order.
// A line with equal x or equal y at both ends covers nothing.
template <typename Plot>
void walk_aa_line(Fixed x0, Fixed y0, Fixed x1, Fixed y1, Plot&& plot) {
    using namespace aa_line_detail;
    if (static_cast<int64_t>(x1) == x0 || static_cast<int64_t>(y1) == y0) return;
    if (!fits_32(static_cast<int64_t>(x1) - x0) || !fits_32(static_cast<int64_t>(y1) - y0)) {
        if (!clip_long_line(x0, y0, x1, y1)) return;
    }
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
