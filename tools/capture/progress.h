#pragma once
#include <cstdint>

// A one-line progress bar on standard error, drawn only when it is a terminal.
void show_progress(int32_t frame, int32_t order, int32_t row);
// Ends the bar's line (if one was drawn).
void end_progress();
