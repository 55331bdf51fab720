#pragma once
// How the music's accents are measured, shared by the report tool and the
// music tests so that both judge a snare the same way.
#include <vector>

// The mono signal above about 2 kHz (two one-pole high-pass stages) of an
// interleaved stereo render at the given rate: there a snare or clap stands
// out from the bass, the kick and the melody's fundamentals, all of which are
// loud in the full band.
std::vector<double> accent_band(const std::vector<float>& stereo, int frame_rate);

// The sum of squares of count samples from first on.
double band_energy(const std::vector<double>& band, long first, long count);
