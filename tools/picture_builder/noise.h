#pragma once
// Smooth value noise from an integer hash: the sky's clouds and the grain of
// the floor. Integer hashing and exact double arithmetic only, so every
// machine computes the same field.
#include <cstdint>

// A well-mixed 32-bit hash of two lattice coordinates.
uint32_t lattice_hash(int32_t x, int32_t y);
// Value noise in 0..1, smooth between lattice points one unit apart.
double value_noise(double x, double y);
// A sum of `octaves` noise layers, each twice the frequency and half the
// amplitude of the one before; result in 0..1.
double fractal_noise(double x, double y, int octaves);
