#pragma once
// Progress on standard error: on a terminal a bar redrawn in place with the
// frames done, the frames a second and the time left; otherwise one plain line
// at every tenth of the work, so that logs show it too.
#include <cstdint>
#include <string>

// Starts timing a run of total frames.
void start_progress(int64_t total);
// done frames of the total are finished.
void show_progress(int64_t done);
// Ends the bar's line (if one was drawn).
void end_progress();

// "[#####...] 1200/3685 frames  96.0 fps  0:25 left", 40 marks wide.
std::string progress_bar_line(int64_t done, int64_t total, double seconds);
// "quorvel_capture: 30% 1106/3685 frames, 96.0 fps, 0:26 left".
std::string progress_plain_line(int64_t done, int64_t total, double seconds);
// The tenths of the work done, 0 to 10.
int32_t progress_tenths(int64_t done, int64_t total);
