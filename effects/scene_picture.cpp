/*
 * Fills the frame with the backdrop colour and blends the background picture over it at
 * picture_weight, which the flag bits raise or lower after each frame is drawn, clamped to 0..255.
 */
#include <algorithm>

#include "effects/backdrop.h"
#include "effects/scenes.h"
#include "raster/span.h"
#include "runtime/frame_buffer.h"
#include "runtime/timeline.h"

namespace {

constexpr int32_t fade_in = 0x01;
constexpr int32_t fade_out = 0x02;

}  // namespace

void scene_picture(int32_t, int32_t flags, int32_t, int32_t) {
    if (scene_started != 0) {
        scene_started = 0;
        if (flags & fade_in) picture_weight = 0;
        if (flags & fade_out) picture_weight = 255;
    }
    std::fill_n(frame_buffer, frame_pixels, backdrop_colour);
    // Weight 0 would leave every byte as it is.
    if ((picture_weight & 0xFF) != 0)
        span_blend(frame_buffer, background_picture, frame_pixels, picture_weight);
    // From 0, 64 steps of 4 reach the clamp at 255; from 255, 85 steps of 3 reach 0.
    if (flags & fade_in) picture_weight = std::min(picture_weight + 4, 255);
    if (flags & fade_out) picture_weight = std::max(picture_weight - 3, 0);
}
