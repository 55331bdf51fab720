#pragma once
// Synthesis of one instrument's sample from its recipe.
#include <vector>

#include "score.h"

struct SynthSample {
    std::vector<double> wave;  // about -1..1 before normalising
    double rate = 0;           // sample rate in Hz
    int loop_start = 0;        // in samples
    int loop_length = 0;       // 0: plays once
    // Sounding frequency of the base note over the wanted one; loops hold a
    // whole number of cycles, which bends the pitch a little, and the
    // instrument's finetune takes it back.
    double pitch_ratio = 1.0;
};

// Both fill s from the recipe r, and return false for a kind they do not know.
// Percussion: kick (also toms and zaps), snare, clap, metal (hats, crash), noise.
bool synth_drum(const InstrumentRecipe& r, SynthSample& s);
// Pitched: tone (looped additive oscillators), pluck (decaying one-shot), bell (looped FM).
bool synth_tonal(const InstrumentRecipe& r, SynthSample& s);
