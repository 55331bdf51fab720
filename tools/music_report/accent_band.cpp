/*
 * Computes the mono high band that accent measurements compare, and the energy of a window of it,
 * indexed in frames at the render's rate.
 */
#include "tools/music_report/accent_band.h"

#include <cmath>
#include <cstddef>

std::vector<double> accent_band(const std::vector<float>& stereo, int frame_rate) {
    std::vector<double> out(stereo.size() / 2);
    // The smoothing step of a one-pole low-pass with a 2 kHz corner; each stage subtracts that
    // low-pass from its input.
    const double a = 1.0 - std::exp(-2.0 * M_PI * 2000.0 / frame_rate);
    double low1 = 0, low2 = 0;
    for (size_t i = 0; i < out.size(); ++i) {
        const double m = 0.5 * (stereo[2 * i] + stereo[2 * i + 1]);
        low1 += a * (m - low1);
        const double h1 = m - low1;
        low2 += a * (h1 - low2);
        out[i] = h1 - low2;
    }
    return out;
}

double band_energy(const std::vector<double>& band, long first, long count) {
    double e = 0;
    for (long i = first; i < first + count; ++i) {
        const double v = band[static_cast<size_t>(i)];
        e += v * v;
    }
    return e;
}
