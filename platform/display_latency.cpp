#include "platform/display_latency.h"

#include <algorithm>
#include <atomic>

namespace {

// Main thread only: the ring of the latest samples.
int64_t samples[display_latency_window];
size_t sample_count = 0;
size_t next_sample = 0;

std::atomic<int64_t> estimate{display_latency_first_guess_ns};

}  // namespace

int64_t display_latency_estimate(const int64_t* latest, size_t count) {
    if (count == 0) return display_latency_first_guess_ns;
    if (count > display_latency_window) count = display_latency_window;
    // An insertion sort of a handful of values (std::sort on this small
    // array draws a false bounds warning from g++ 12).
    int64_t sorted[display_latency_window];
    for (size_t i = 0; i < count; ++i) {
        size_t at = i;
        for (; at > 0 && sorted[at - 1] > latest[i]; --at) sorted[at] = sorted[at - 1];
        sorted[at] = latest[i];
    }
    // The lower median of an even count: a late frame must not pull it up.
    const int64_t middle = sorted[(count - 1) / 2];
    return std::clamp<int64_t>(middle, 0, display_latency_most_ns);
}

void display_latency_record(int64_t flip_to_light_ns) {
    samples[next_sample] = flip_to_light_ns;
    next_sample = (next_sample + 1) % display_latency_window;
    if (sample_count < display_latency_window) ++sample_count;
    // The ring's order does not matter to a median.
    estimate.store(display_latency_estimate(samples, sample_count), std::memory_order_relaxed);
}

int64_t display_latency_ns() { return estimate.load(std::memory_order_relaxed); }

void display_latency_reset() {
    sample_count = 0;
    next_sample = 0;
    estimate.store(display_latency_first_guess_ns, std::memory_order_relaxed);
}
