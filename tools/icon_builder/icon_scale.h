#pragma once
// The icon at the sizes a desktop asks for that are not drawn by hand: the
// largest drawing resampled with a box filter (each output pixel the
// area-weighted mean of the source pixels it covers, colour weighted by
// alpha). Whole-number enlargements come out as plain pixel copies.
#include <cstdint>
#include <vector>

// `rgba` holds source_size × source_size pixels of 4 bytes; the result holds
// size × size of them.
std::vector<uint8_t> scale_icon(const uint8_t* rgba, int32_t source_size, int32_t size);
