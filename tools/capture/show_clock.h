#pragma once
// The simulated music clock of a capture: frame k is drawn with the music at
// k x 50 ms. At 120 ms a row that is absolute row floor(5k / 12), 64 rows an
// order.
#include <cstdint>

constexpr int32_t capture_frame_ms = 50;
constexpr int32_t capture_rows_per_order = 64;
constexpr int32_t capture_sample_rate = 44100;
constexpr int32_t capture_samples_per_frame =
    capture_sample_rate * capture_frame_ms / 1000;  // 2,205

struct ShowPosition {
    int32_t order;
    int32_t row;
};

inline ShowPosition show_position(int32_t frame) {
    const int32_t absolute_row = static_cast<int32_t>(5 * static_cast<int64_t>(frame) / 12);
    return ShowPosition{absolute_row / capture_rows_per_order,
                        absolute_row % capture_rows_per_order};
}
