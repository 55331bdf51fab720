#pragma once
// Video frame rates above the show's own 20 frames a second. Output frame j,
// at j / rate seconds after the first show frame written, shows show frame
// floor(j x 50 ms / (1000 ms / rate)) = floor(20 j / rate) of the range.
#include <cstdint>

constexpr int32_t show_frame_rate = 20;

// 20, 30, 50 and 60: the rates a video can be written at.
bool supported_frame_rate(int32_t rate);

// The show frame (counted from the range's first) that output frame j shows.
int64_t show_frame_at(int64_t output_frame, int32_t rate);

// How many output frames show frame i of the range fills: rate / 20 when that
// is whole, else 2,1,2,1... at 30 and 3,2,3,2... at 50.
int32_t copies_of_show_frame(int64_t show_frame, int32_t rate);

// Output frames for count show frames: as many as start within their time.
int64_t output_frame_count(int64_t show_frames, int32_t rate);
