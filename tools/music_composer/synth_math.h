#pragma once
// Arithmetic for the synthesiser that gives the same bits on every x86-64
// machine: only +, -, *, / and sqrt on doubles (exactly rounded by IEEE 754),
// never the C library's sin, exp or pow, whose results depend on the library
// version and on the instruction set it picks at run time.
#include <cstdint>

constexpr double synth_pi = 3.14159265358979323846;

// sin(2*pi*turns), for any turns.
double sine_turns(double turns);
// 2^x and log2(x) (x > 0).
double exp2_own(double x);
double log2_own(double x);
// e^(-t/tau): the decay of a one-pole envelope after t, both in the same unit.
double decay(double t, double tau);
// Soft clipping that stays linear near 0 and tends to +-1.
double soft_clip(double x);
// Frequency in Hz of an XM note number (1 = C-0, 49 = C-4, 58 = A-4 = 440 Hz).
double note_frequency(int note);

// The sample rate in Hz of a sample that note C-4 plays at its own rate when
// its relative note is `semitones`: 8363 * 2^(semitones/12).
double rate_for(int semitones);

// Small pseudo-random generator (xorshift32) with a fixed seed per sound.
struct Noise {
    uint32_t state;
};
Noise noise_seeded(uint32_t seed);
// Uniform in [-1, 1).
double noise_next(Noise& n);

// State-variable filter in its trapezoidal (zero-delay feedback) form, which
// stays stable for every cutoff below half the rate, unlike the classic
// two-integrator loop that blows up on high hats at low sample rates.
struct Svf {
    double ic1 = 0, ic2 = 0;
};
struct SvfOut {
    double low, band, high;
};
// cutoff in Hz, damping 2R (about 0.1 sharp .. 2 flat), rate in Hz.
SvfOut svf_step(Svf& f, double input, double cutoff, double damping, double rate);
