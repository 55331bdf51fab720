#pragma once
// The colour of one pixel and the size of the one frame buffer.
#include <cstdint>

// 0xTTRRGGBB: blue in the lowest byte, then green, red, and a top byte that is
// never shown but follows the per-channel arithmetic like a fourth channel.
using Pixel = uint32_t;

constexpr int32_t frame_width = 640;
constexpr int32_t frame_height = 480;
constexpr int32_t frame_pixels = frame_width * frame_height;  // 307,200

// The frame that every scene draws into and the presenter converts.
using FrameBuffer = Pixel[frame_pixels];
