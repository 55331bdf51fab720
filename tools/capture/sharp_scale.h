#pragma once
// The "sharp" scaler: every show pixel is repeated a whole number of times, to
// the first multiple of the frame at or above the target, and that image is
// area-averaged down to the target. Whole factors give exact copies; others
// give even pixels with at most one blended pixel where two of them meet.
#include <cstdint>
#include <vector>

#include "raster/pixel.h"

struct ScaledSize {
    int32_t width;
    int32_t height;
};

// Where the 4:3 picture sits in the output: the largest 4:3 area that fits,
// centred; the rest stays black.
struct PictureArea {
    int32_t x, y, width, height;
};
PictureArea fit_picture(ScaledSize output);

// One source pixel's share of a destination pixel, in units of which a whole
// destination pixel holds `total`.
struct Tap {
    int32_t source;
    int32_t weight;
};

// The taps of one axis: destination pixel d blends taps[first[d] .. first[d+1]).
struct AxisTaps {
    int32_t repeat;  // the whole factor of the first pass
    int32_t total;   // the weights of one pixel add up to it
    std::vector<int32_t> first;
    std::vector<Tap> taps;
};
AxisTaps axis_taps(int32_t source_size, int32_t target_size);

struct SharpScaler {
    ScaledSize output;
    PictureArea picture;
    AxisTaps across, down;
    // sum -> round(sum / (across.total x down.total)) for every possible
    // channel sum, when the totals are small enough for a table.
    std::vector<uint8_t> quotient;
};
SharpScaler make_sharp_scaler(ScaledSize output);

// Scales the 640x480 frame into out (output.width x output.height pixels,
// 0x00RRGGBB like the frame). Each channel is the exact area average, rounded
// half up.
void sharp_scale(const SharpScaler& scaler, const Pixel* frame, Pixel* out);
