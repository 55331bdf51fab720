/*
 * Implements the header's functions by range reduction plus short series. sine_turns and exp2_own
 * fold their argument into a small interval before summing a Taylor series, and decay and svf_step
 * are built on them. Each noise_next call advances its Noise in place and each svf_step call its
 * Svf, so per-sample calls must stay in signal order.
 */
#include "synth_math.h"

namespace {

// sin(x) for |x| <= pi/2 by its Taylor series; the remainder is below 1e-16.
double sine_quarter(double x) {
    const double x2 = x * x;
    double term = x;
    double sum = x;
    for (int k = 1; k <= 12; ++k) {
        // Each term is the previous one times -x^2/((2k)(2k+1)), turning x^(2k-1)/(2k-1)! into the
        // next odd term of the series.
        term = -term * x2 / static_cast<double>((2 * k) * (2 * k + 1));
        sum += term;
    }
    return sum;
}

// e^x for |x| <= 0.5 by its Taylor series.
double exp_small(double x) {
    double term = 1.0;
    double sum = 1.0;
    for (int k = 1; k <= 20; ++k) {
        term = term * x / static_cast<double>(k);
        sum += term;
    }
    return sum;
}

double floor_own(double x) {
    // Truncation goes toward zero, so a negative non-integer is stepped down by one: -1.5 gives
    // -1, then -2.
    const double t = static_cast<double>(static_cast<int64_t>(x));
    return t > x ? t - 1.0 : t;
}

constexpr double ln2 = 0.69314718055994530942;

}  // namespace

double sine_turns(double turns) {
    double t = turns - floor_own(turns);  // 0 <= t < 1
    // Fold into [-1/4, 1/4] turn, where the series converges fast.
    if (t > 0.5) t -= 1.0;
    // Each fold uses sin(0.5 - t) = sin(t) in turns: 0.6 turns becomes -0.4, then -0.1.
    if (t > 0.25) t = 0.5 - t;
    if (t < -0.25) t = -0.5 - t;
    return sine_quarter(t * 2.0 * synth_pi);
}

double exp2_own(double x) {
    // Rounding to the nearest whole number keeps frac*ln2 within exp_small's range; 3.3 gives
    // whole 3 and 2^0.3 * 8.
    const double whole = floor_own(x + 0.5);
    const double frac = x - whole;  // -0.5 .. 0.5
    double r = exp_small(frac * ln2);
    int64_t n = static_cast<int64_t>(whole);
    while (n > 0) {
        r *= 2.0;
        --n;
    }
    while (n < 0) {
        r *= 0.5;
        ++n;
    }
    return r;
}

double log2_own(double x) {
    int e = 0;
    // Scales x into [1, 2) and counts the powers of two: 6 becomes 1.5 with e = 2.
    while (x >= 2.0) {
        x *= 0.5;
        ++e;
    }
    while (x < 1.0) {
        x *= 2.0;
        --e;
    }
    // ln(x) = 2 atanh((x-1)/(x+1)); the argument is below 1/3 here.
    const double y = (x - 1.0) / (x + 1.0);
    const double y2 = y * y;
    double term = y;
    double sum = 0.0;
    for (int k = 0; k < 40; ++k) {
        sum += term / static_cast<double>(2 * k + 1);
        term *= y2;
    }
    return static_cast<double>(e) + 2.0 * sum / ln2;
}

double decay(double t, double tau) {
    if (tau <= 0.0) return 0.0;
    // e^(-t/tau) is rewritten as 2^(-t/(tau ln2)); a tau of zero or below gives silence.
    return exp2_own(-t / tau / ln2);
}

double soft_clip(double x) {
    // x / (1 + |x|^2)^(1/2): odd, smooth, bounded by 1.
    return x / __builtin_sqrt(1.0 + x * x);
}

double note_frequency(int note) { return 440.0 * exp2_own(static_cast<double>(note - 58) / 12.0); }

double rate_for(int semitones) { return 8363.0 * exp2_own(static_cast<double>(semitones) / 12.0); }

// Xorshift maps a zero state to zero forever, so a zero seed is replaced.
Noise noise_seeded(uint32_t seed) { return Noise{seed ? seed : 0x9E3779B9u}; }

double noise_next(Noise& n) {
    uint32_t x = n.state;
    x ^= x << 13;
    x ^= x >> 17;
    x ^= x << 5;
    n.state = x;
    return static_cast<double>(static_cast<int32_t>(x)) / 2147483648.0;
}

SvfOut svf_step(Svf& f, double input, double cutoff, double damping, double rate) {
    double turns = cutoff / rate * 0.5;  // tan(pi * cutoff / rate) = sin / cos of this many turns
    // The cap keeps the cosine, taken as sine_turns(turns + 0.25), away from zero at 0.25 turns.
    if (turns > 0.245) turns = 0.245;
    const double g = sine_turns(turns) / sine_turns(turns + 0.25);
    const double a1 = 1.0 / (1.0 + g * (g + damping));
    const double a2 = g * a1;
    const double a3 = g * a2;
    const double v3 = input - f.ic2;
    const double v1 = a1 * f.ic1 + a2 * v3;
    const double v2 = f.ic2 + a2 * f.ic1 + a3 * v3;
    f.ic1 = 2.0 * v1 - f.ic1;
    f.ic2 = 2.0 * v2 - f.ic2;
    return SvfOut{v2, v1, input - damping * v1 - v2};
}
