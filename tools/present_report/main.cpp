// Measures the road of a frame on the real display: the main loop draws (a
// plain fill, optionally stretched to DRAW_MS milliseconds of work), the two
// presentation timers flip, the message pump shows. Prints presented frames
// per second, each flip's lateness from the 50 ms grid, frames skipped, the
// main thread's CPU use and the time from flip to screen, plus the cost of
// one present_frame as a ratio to a memcpy of the same bytes.
#include <sys/resource.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "display/display.h"
#include "display/present.h"
#include "platform/display_latency.h"
#include "platform/sdl/display_sdl.h"
#include "runtime/frame_buffer.h"
#include "runtime/intro.h"
#include "runtime/presentation.h"

namespace {

// Nanoseconds per millisecond; every sdl_steady_ns value is in nanoseconds.
constexpr uint64_t ms = 1000000;
// 65536 entries per array. At one flip every 50 ms that covers about 54 minutes, and later samples
// are dropped.
constexpr size_t max_samples = 1 << 16;

uint64_t grid_start_ns = 0;
// Timer thread: when each present_frame started and ended.
uint64_t flip_start[max_samples], flip_end[max_samples];
size_t flips = 0;
// Main thread: each shown frame's flip-to-screen time.
uint64_t to_screen[max_samples];
size_t shown = 0;
uint64_t never_shown = 0;

// Installed as frame_presenter, so each flip goes through here on the timer thread. It records
// start and end times until the arrays are full, but always presents and returns present_frame's
// result.
int timed_present(const Pixel* frame) {
    const uint64_t start = sdl_steady_ns();
    const int result = present_frame(frame);
    if (flips < max_samples) {
        flip_start[flips] = start;
        flip_end[flips] = sdl_steady_ns();
        ++flips;
    }
    return result;
}

// Called back by the display layer for each shown frame. Skipped counts add to never_shown even
// after to_screen is full.
void record_shown(uint64_t flip_ns, uint64_t shown_ns, uint64_t skipped) {
    never_shown += skipped;
    if (shown < max_samples) to_screen[shown++] = shown_ns - flip_ns;
}

// User plus system CPU time of the calling thread only (RUSAGE_THREAD), in nanoseconds. The
// microsecond sums may exceed one second, and the multiplication still carries them correctly.
uint64_t thread_cpu_ns() {
    rusage usage{};
    getrusage(RUSAGE_THREAD, &usage);
    return static_cast<uint64_t>(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) * 1000000000u +
           static_cast<uint64_t>(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) * 1000u;
}

struct Summary {
    double mean, p50, p99, max;
};

// Takes its own copy and sorts it. A quantile is the element at floor(q·(n−1)): with n = 101, p99
// is index 99 and p50 is index 50. The results are in milliseconds.
Summary summarise(std::vector<uint64_t> values) {
    if (values.empty()) return {0, 0, 0, 0};
    std::sort(values.begin(), values.end());
    double sum = 0;
    for (const uint64_t v : values) sum += static_cast<double>(v);
    const auto at = [&](double q) {
        return static_cast<double>(
            values[static_cast<size_t>(q * static_cast<double>(values.size() - 1))]);
    };
    return {sum / static_cast<double>(values.size()) / 1e6, at(0.5) / 1e6, at(0.99) / 1e6,
            static_cast<double>(values.back()) / 1e6};
}

void print(const char* what, const Summary& s) {
    std::printf("%-34s mean %7.3f  p50 %7.3f  p99 %7.3f  max %7.3f ms\n", what, s.mean, s.p50,
                s.p99, s.max);
}

// Each frame gets its own colour: number 2 gives 2·0x030507 = 0x060A0E. It then busy-waits until
// draw_ns has passed since the start, fill included, to stand in for drawing work.
void draw_frame(uint32_t number, uint64_t draw_ns) {
    const uint64_t start = sdl_steady_ns();
    const Pixel colour = (number * 0x030507u) & 0xFFFFFF;
    std::fill(frame_buffer, frame_buffer + frame_pixels, colour);
    while (sdl_steady_ns() - start < draw_ns) {
    }
}

// One present_frame against one memcpy of the bytes it writes, medians of many.
void conversion_cost() {
    // Four bytes per pixel, matching what the comparison assumes present_frame writes.
    static uint8_t target[frame_pixels * 4];
    std::vector<uint64_t> copy, present;
    // 41 timed rounds, so index 20 of each sorted list is the median. pump_messages runs each
    // round so the window keeps servicing events.
    for (int i = 0; i < 41; ++i) {
        uint64_t t = sdl_steady_ns();
        std::memcpy(target, frame_buffer, sizeof target);
        asm volatile("" : : "r"(target) : "memory");  // the copy must happen
        copy.push_back(sdl_steady_ns() - t);
        t = sdl_steady_ns();
        present_frame(frame_buffer);
        present.push_back(sdl_steady_ns() - t);
        pump_messages();
    }
    std::sort(copy.begin(), copy.end());
    std::sort(present.begin(), present.end());
    std::printf(
        "present_frame (timer thread's work)  median %.3f ms = %.2f x memcpy of %zu bytes\n",
        static_cast<double>(present[20]) / 1e6,
        static_cast<double>(present[20]) / static_cast<double>(copy[20]), sizeof target);
}

}  // namespace

int main(int argc, char** argv) {
    // First argument is the run length in seconds (default 30); second is the drawing time per
    // frame in milliseconds (default 0).
    const double seconds = argc > 1 ? std::atof(argv[1]) : 30.0;
    const uint64_t draw_ns = static_cast<uint64_t>((argc > 2 ? std::atof(argv[2]) : 0.0) * 1e6);
    if (display_open("Quorvel 2002 invitation", 640, 480) == 0) {
        std::fprintf(stderr, "present_report: the display did not open\n");
        display_close();
        return 1;
    }
    while (app_active.load() == 0) pump_messages();
    SDL_RendererInfo renderer{};
    if (SDL_GetRendererInfo(main_window->renderer, &renderer) == 0) {
        std::printf("renderer %s, presents %s\n", renderer.name,
                    (renderer.flags & SDL_RENDERER_PRESENTVSYNC) != 0
                        ? "in step with the refresh (vsync)"
                        : "at once (no vsync)");
    }
    // Runs before the timers start, so these presents are not counted as flips.
    conversion_cost();

    // Both hooks are installed before the timers start, so every flip and every shown frame of the
    // run is recorded.
    sdl_screen_set_recorder(record_shown);
    frame_presenter = timed_present;
    const uint64_t run_ns = static_cast<uint64_t>(seconds * 1e9);
    uint32_t number = 0;
    uint64_t pump_ns = 0, turns = 0;
    const uint64_t cpu_start = thread_cpu_ns();
    // Taken just before the timers start; all lateness and slot numbers count from here.
    grid_start_ns = sdl_steady_ns();
    const PresentationTimers timers = start_timers();
    while (sdl_steady_ns() - grid_start_ns < run_ns && quit_requested == 0) {
        // Draws only while frame_ready is 0, so a frame still marked ready is never overwritten.
        // The release store publishes the filled buffer to whichever thread acquires the flag.
        if (frame_ready.load(std::memory_order_acquire) == 0) {
            draw_frame(number++, draw_ns);
            frame_ready.store(1, std::memory_order_release);
        }
        const uint64_t t = sdl_steady_ns();
        pump_messages();
        pump_ns += sdl_steady_ns() - t;
        ++turns;
    }
    stop_timers(timers);
    const uint64_t wall = sdl_steady_ns() - grid_start_ns;
    const uint64_t cpu = thread_cpu_ns() - cpu_start;
    for (int i = 0; i < 20; ++i) pump_messages();  // the last flip to the screen
    display_close();

    std::vector<uint64_t> lateness, cost;
    // Two spare slots leave room for flips that start just after wall was measured.
    std::vector<bool> slot_used(wall / (50 * ms) + 2, false);
    for (size_t i = 0; i < flips; ++i) {
        const uint64_t since = flip_start[i] - grid_start_ns;
        // Lateness is the offset into the current 50 ms slot. A flip at 1 230 ms counts as 30 ms
        // late in slot 24.
        lateness.push_back(since % (50 * ms));
        if (since / (50 * ms) < slot_used.size()) slot_used[since / (50 * ms)] = true;
        cost.push_back(flip_end[i] - flip_start[i]);
    }
    size_t empty_slots = 0;
    // Counts empty slots among 1 through the last full one. With wall = 30.02 s that means slots
    // 1..599; slot 0 is left out.
    for (size_t slot = 1; slot < wall / (50 * ms); ++slot) empty_slots += slot_used[slot] ? 0 : 1;
    size_t catch_up = 0;
    // A flip counts here once it lands more than 5 ms into its slot.
    for (const uint64_t l : lateness) catch_up += l > 5 * ms ? 1 : 0;

    const double secs = static_cast<double>(wall) / 1e9;
    std::printf("run %.1f s, drawing %.1f ms a frame, %zu frames flipped, %zu shown\n", secs,
                static_cast<double>(draw_ns) / 1e6, flips, shown);
    std::printf("presented frames per second          %.2f flipped, %.2f shown\n",
                static_cast<double>(flips) / secs, static_cast<double>(shown) / secs);
    print("flip lateness from the 50 ms grid", summarise(lateness));
    std::printf("flips more than 5 ms off the grid    %zu (catch-up ticks and stalls)\n", catch_up);
    std::printf("50 ms slots without a flip           %zu of %llu\n", empty_slots,
                static_cast<unsigned long long>(wall / (50 * ms)));
    std::printf("flipped frames never shown           %llu\n",
                static_cast<unsigned long long>(never_shown));
    print("present_frame on the timer thread", summarise(cost));
    print("flip to screen (present returned)",
          summarise(std::vector<uint64_t>(to_screen, to_screen + shown)));
    std::printf(
        "flip to light as the display measures it %.3f ms (median of the last %zu frames)\n",
        static_cast<double>(display_latency_ns()) / 1e6, display_latency_window);
    std::printf(
        "main thread CPU                      %.1f %% of one core (%llu loop turns, "
        "%.1f %% of the wall time in pump_messages)\n",
        100.0 * static_cast<double>(cpu) / static_cast<double>(wall),
        static_cast<unsigned long long>(turns),
        100.0 * static_cast<double>(pump_ns) / static_cast<double>(wall));
    return 0;
}
