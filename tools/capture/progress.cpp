#include "tools/capture/progress.h"

#include <unistd.h>

#include <cstdio>

#include "runtime/timeline.h"
#include "tools/capture/show_clock.h"

namespace {

bool drawn = false;

bool to_terminal() {
    static const bool terminal = isatty(STDERR_FILENO) != 0;
    return terminal;
}

}  // namespace

void show_progress(int32_t frame, int32_t order, int32_t row) {
    if (!to_terminal() || frame % 10 != 0) return;
    // The show ends at the last real record (the one before the sentinel).
    const TimelineEvent& end = timeline[timeline_length - 2];
    const int32_t end_row = end.order * capture_rows_per_order + end.row;
    const int32_t at = order * capture_rows_per_order + row;
    const int32_t width = 40;
    int32_t filled = end_row > 0 ? at * width / end_row : width;
    if (filled > width) filled = width;
    char bar[width + 1];
    for (int32_t i = 0; i < width; ++i) bar[i] = i < filled ? '#' : '.';
    bar[width] = '\0';
    std::fprintf(stderr, "\r[%s] frame %5d  order %2d row %2d", bar, frame, order, row);
    std::fflush(stderr);
    drawn = true;
}

void end_progress() {
    if (drawn) std::fputc('\n', stderr);
    drawn = false;
}
