/*
 * Keeps a ring of the latest values and recomputes the median from a sorted copy on every add,
 * shrinking count to the newest few when they jump together.
 */
#include "platform/latest_median.h"

#include <algorithm>
#include <cstdint>

namespace {

// The median of the n values that end just before index end in the ring.
int64_t median_of_last(const LatestMedian* m, uint32_t end, uint32_t n) {
    n = std::min(n, latest_median_kept);
    if (n == 0) return 0;
    int64_t sorted[latest_median_kept];
    for (uint32_t i = 0; i < n; ++i) {
        sorted[i] = m->values[(end + latest_median_kept - n + i) % latest_median_kept];
    }
    std::sort(sorted, sorted + n);
    // For an even count this is the upper of the two middle values.
    return sorted[n / 2];
}

}  // namespace

void latest_median_reset(LatestMedian* m) {
    m->count = 0;
    m->next = 0;
}

int64_t latest_median_add(LatestMedian* m, int64_t value, int64_t jump) {
    m->values[m->next] = value;
    m->next = (m->next + 1) % latest_median_kept;
    if (m->count < latest_median_kept) ++m->count;
    constexpr uint32_t newest = latest_median_jump_after;
    // A jump needs at least one older value to compare against.
    if (jump > 0 && m->count > newest) {
        const uint32_t older_end = (m->next + latest_median_kept - newest) % latest_median_kept;
        const int64_t before = median_of_last(m, older_end, m->count - newest);
        bool above = true, below = true;
        int64_t lowest = INT64_MAX, highest = INT64_MIN;
        for (uint32_t i = 1; i <= newest; ++i) {
            const int64_t v = m->values[(m->next + latest_median_kept - i) % latest_median_kept];
            above = above && v > before + jump;
            below = below && v < before - jump;
            lowest = std::min(lowest, v);
            highest = std::max(highest, v);
        }
        // They agree with each other as closely as single values scatter.
        if ((above || below) && highest - lowest <= jump) m->count = newest;
    }
    return median_of_last(m, m->next, m->count);
}
