#pragma once
// A small FastTracker 2 extended module written by the tests themselves, so
// that the player can be tested without the real soundtrack: every pattern
// has 64 rows at speed 6 and tempo 125 (120 ms a row), and one short,
// percussive sample is struck on the beat rows (4, 12, ..., 60) of channel 0
// and on row 0 of every pattern in channel 1, an octave lower.
#include <cstdint>
#include <vector>

struct TinyXmOptions {
    int order_count = 3;    // orders 0..order_count-1, order k plays pattern k % pattern_count
    int pattern_count = 2;  // patterns of 64 rows
};

// Every beat row carries the same note, so the onset of each strike can be
// found in rendered audio; the first sample frame of row r (counted from the
// song's start) is r * tiny_xm_frames_per_row.
constexpr int tiny_xm_frames_per_row = 5292;  // 44,100 Hz x 6 ticks x 2.5 / 125

std::vector<uint8_t> build_tiny_xm(const TinyXmOptions& options = {});
