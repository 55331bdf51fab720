/*
 * Converts between the show's 20 frames a second and a faster output rate with integer floor and
 * ceiling division.
 */
#include "tools/capture/frame_rate.h"

bool supported_frame_rate(int32_t rate) {
    return rate == 20 || rate == 30 || rate == 50 || rate == 60;
}

int64_t show_frame_at(int64_t output_frame, int32_t rate) {
    return output_frame * show_frame_rate / rate;
}

// This is the ceiling of show_frames x rate / 20. At 30, one show frame gives (30 + 19) / 20 = 2
// output frames and two give 3, so the copies run 2,1.
int64_t output_frame_count(int64_t show_frames, int32_t rate) {
    // Output frames j with j / rate < show_frames / 20.
    return (show_frames * rate + show_frame_rate - 1) / show_frame_rate;
}

int32_t copies_of_show_frame(int64_t show_frame, int32_t rate) {
    return static_cast<int32_t>(output_frame_count(show_frame + 1, rate) -
                                output_frame_count(show_frame, rate));
}
