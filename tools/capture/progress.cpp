/*
 * Keeps one run's progress in file-level state. start_progress resets the total, the timer and the
 * tenths reported. show_progress is called with the growing done count, and end_progress finishes
 * the terminal line. On a terminal, show_progress redraws a bar at most every 200 ms, plus the
 * final count. Elsewhere it prints a plain line each time a new tenth is passed. The line builders
 * also work on their own for given numbers.
 */
#include "tools/capture/progress.h"

#include <unistd.h>

#include <chrono>
#include <cmath>
#include <cstdio>

namespace {

bool drawn = false;
int64_t total_frames = 0;
int32_t tenths_reported = 0;
std::chrono::steady_clock::time_point started;
std::chrono::steady_clock::time_point last_drawn;

bool to_terminal() {
    // isatty is asked once and the answer is kept for the rest of the process.
    static const bool terminal = isatty(STDERR_FILENO) != 0;
    return terminal;
}

// Frames a second, and the rest of the work at that pace as m:ss.
std::string pace(int64_t done, int64_t total, double seconds, const char* between) {
    const double fps = seconds > 0 ? static_cast<double>(done) / seconds : 0.0;
    char text[96];
    if (fps <= 0) {
        std::snprintf(text, sizeof text, "%.1f fps%s--:-- left", 0.0, between);
    } else {
        // The rest of the frames at the current pace. For example, 1200 done in 12.5 s is 96.0
        // fps, and the 2485 left take 25.9 s, which rounds to 26 and shows as 0:26.
        const int64_t left = std::llround(static_cast<double>(total - done) / fps);
        std::snprintf(text, sizeof text, "%.1f fps%s%lld:%02lld left", fps, between,
                      static_cast<long long>(left / 60), static_cast<long long>(left % 60));
    }
    return text;
}

}  // namespace

int32_t progress_tenths(int64_t done, int64_t total) {
    // A zero total, or a done count at or past the total, counts as finished.
    if (total <= 0 || done >= total) return 10;
    // Floor division: 1106 of 3685 gives 11060 / 3685 = 3, shown as 30%.
    return static_cast<int32_t>(done * 10 / total);
}

std::string progress_bar_line(int64_t done, int64_t total, double seconds) {
    const int32_t width = 40;
    // 1200 of 3685 fills 48000 / 3685 = 13 of the 40 marks; a zero total shows a full bar.
    int64_t filled = total > 0 ? done * width / total : width;
    if (filled > width) filled = width;
    std::string line = "[";
    for (int32_t i = 0; i < width; ++i) line += i < filled ? '#' : '.';
    line += "] " + std::to_string(done) + "/" + std::to_string(total) + " frames  ";
    return line + pace(done, total, seconds, "  ");
}

std::string progress_plain_line(int64_t done, int64_t total, double seconds) {
    return "quorvel_capture: " + std::to_string(progress_tenths(done, total) * 10) + "% " +
           std::to_string(done) + "/" + std::to_string(total) + " frames, " +
           pace(done, total, seconds, ", ");
}

void start_progress(int64_t total) {
    total_frames = total;
    tenths_reported = 0;
    started = std::chrono::steady_clock::now();
    last_drawn = started;
}

void show_progress(int64_t done) {
    const auto now = std::chrono::steady_clock::now();
    const double seconds = std::chrono::duration<double>(now - started).count();
    if (to_terminal()) {
        // A few redraws a second are plenty, and the last frame always shows.
        if (done < total_frames && now - last_drawn < std::chrono::milliseconds(200)) return;
        last_drawn = now;
        // The carriage return draws each bar over the previous one, and no newline follows until
        // end_progress.
        std::fprintf(stderr, "\r%s ", progress_bar_line(done, total_frames, seconds).c_str());
        std::fflush(stderr);
        drawn = true;
        return;
    }
    const int32_t tenths = progress_tenths(done, total_frames);
    // Tenths only rise, so each one prints once. The reset value 0 means no 0% line is ever
    // printed.
    if (tenths <= tenths_reported) return;
    tenths_reported = tenths;
    std::fprintf(stderr, "%s\n", progress_plain_line(done, total_frames, seconds).c_str());
}

void end_progress() {
    // Only the terminal bar leaves the cursor in the middle of a line.
    if (drawn) std::fputc('\n', stderr);
    drawn = false;
}
