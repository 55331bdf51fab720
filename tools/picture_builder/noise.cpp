/*
 * Gives each integer lattice point a pseudo-random value from lattice_hash and blends the four
 * values around a point into a smooth field, which fractal_noise sums in layers. There is no
 * shared state, so a given (x, y) always returns the same value.
 */
#include "noise.h"

#include <cmath>

uint32_t lattice_hash(int32_t x, int32_t y) {
    uint32_t h = static_cast<uint32_t>(x) * 0x8DA6B343u ^ static_cast<uint32_t>(y) * 0xD8163841u;
    h ^= h >> 15;
    h *= 0x2C1B3C6Du;
    h ^= h >> 12;
    h *= 0x297A2D39u;
    h ^= h >> 15;
    return h;
}

namespace {

double lattice_value(int32_t x, int32_t y) {
    // The top 24 bits of the hash, divided by 2^24 - 1, so both ends of 0..1 can occur.
    return (lattice_hash(x, y) >> 8) * (1.0 / 16777215.0);
}

// Smoothstep 3t^2 - 2t^3 has zero slope at 0 and 1, so cells join without creases; fade(0.5) =
// 0.5.
double fade(double t) { return t * t * (3.0 - 2.0 * t); }

}  // namespace

double value_noise(double x, double y) {
    // floor rounds negative coordinates down, so x = -0.3 lands in cell -1 with tx = fade(0.7).
    const double fx = std::floor(x);
    const double fy = std::floor(y);
    const int32_t ix = static_cast<int32_t>(fx);
    const int32_t iy = static_cast<int32_t>(fy);
    const double tx = fade(x - fx);
    const double ty = fade(y - fy);
    const double a = lattice_value(ix, iy);
    const double b = lattice_value(ix + 1, iy);
    const double c = lattice_value(ix, iy + 1);
    const double d = lattice_value(ix + 1, iy + 1);
    const double top = a + (b - a) * tx;
    const double bottom = c + (d - c) * tx;
    return top + (bottom - top) * ty;
}

double fractal_noise(double x, double y, int octaves) {
    double sum = 0.0;
    double amplitude = 0.5;
    double total = 0.0;
    for (int i = 0; i < octaves; ++i) {
        sum += value_noise(x, y) * amplitude;
        total += amplitude;
        // Turn each octave a little (a fixed 3-4-5 rotation) and shift it, so
        // the lattice rows of the layers do not line up into visible streaks.
        const double nx = (x * 0.8 - y * 0.6) * 2.0 + 17.3;
        const double ny = (x * 0.6 + y * 0.8) * 2.0 - 9.1;
        x = nx;
        y = ny;
        amplitude *= 0.5;
    }
    // Dividing by the sum of the amplitudes makes this a weighted average of values in 0..1, so it
    // stays in 0..1.
    return sum / total;
}
