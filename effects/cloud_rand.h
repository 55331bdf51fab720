#pragma once
// The one random sequence of the program: the cloud texture is defined by it,
// so it is carried here rather than borrowed from the C library, whose rand()
// differs between runtimes.
#include <cstdint>

// The next value 0..32767: s = s * 214013 + 2531011 (mod 2^32), then
// (s >> 16) & 0x7FFF. The state is 1 before the first draw of a run.
int32_t cloud_rand();

// Puts the state back to 1, as at program start, and zeroes the draw count.
void cloud_rand_reset();

// How many values cloud_rand has returned since start or the last reset.
uint64_t cloud_rand_draws();
