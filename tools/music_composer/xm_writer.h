#pragma once
// Writes a FastTracker 2 extended module (version 0x0104): header, packed
// patterns, and one instrument with one delta-encoded sample each.
#include <cstdint>
#include <string>
#include <vector>

#include "score.h"

struct ComposedEnvelopePoint {
    uint16_t tick, level;  // level 0..64
};

struct ComposedInstrument {
    std::string name;
    // The sample.
    std::vector<int16_t> pcm;  // 8-bit samples hold -128..127
    bool sixteen_bit = true;
    uint32_t loop_start = 0, loop_length = 0;  // in samples; length 0 = no loop
    uint8_t volume = 64, panning = 128;
    int8_t finetune = 0, relative_note = 0;
    // The instrument.
    std::vector<ComposedEnvelopePoint> envelope;  // empty: no volume envelope
    int sustain_point = -1;                       // -1: none
    uint16_t fadeout = 0;
    uint8_t vibrato_type = 0, vibrato_sweep = 0, vibrato_depth = 0, vibrato_rate = 0;
};

// The whole module as bytes, speed 6, tempo 125, linear frequencies.
std::vector<uint8_t> write_xm(const Score& score,
                              const std::vector<ComposedInstrument>& instruments);

// Packs one pattern the FT2 way: a byte of flags when that is shorter than
// the five plain bytes of a cell.
std::vector<uint8_t> pack_pattern(const Pattern& pattern);
