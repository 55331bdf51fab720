// The median of the latest answers: steady against single answers held up on
// their way, quick to follow a jump of the sound that every new answer agrees on.
#include "platform/latest_median.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// One case: the values are added in order, each with the same jump size, and only the median
// returned by the last add is checked.
struct MedianCase {
    const char* what;
    std::vector<int64_t> values;
    // Zero turns the jump rule off, as the case with jump size 0 shows.
    int64_t jump;
    int64_t median;  // after the last value
};

// The last case traces the window: after five 900s, the values 1 to 9 fill all nine places, so the
// median is 5.
const MedianCase cases[] = {
    {"one value", {7}, 10, 7},
    {"the median of the values so far", {5, 1, 9, 3}, 10, 5},
    {"one answer held up does not move it", {100, 101, 99, 100, 100, 400}, 10, 100},
    {"nor do two", {100, 101, 99, 100, 100, 400, 402}, 10, 100},
    {"three that agree on a new level move it at once",
     {100, 101, 99, 100, 100, 400, 402, 401},
     10,
     401},
    {"and it stays there", {100, 101, 99, 100, 100, 400, 402, 401, 399, 400}, 10, 400},
    {"a jump down as well", {100, 101, 99, 100, 100, -200, -201, -199}, 10, -200},
    {"three late answers that scatter are no jump",
     {100, 101, 99, 100, 100, 300, 400, 500},
     10,
     101},
    {"three on both sides are no jump", {100, 101, 99, 100, 100, 400, -200, 400}, 10, 100},
    {"three within the jump size are no jump", {100, 101, 99, 100, 100, 108, 109, 108}, 10, 101},
    {"without a jump size the median only drifts", {100, 101, 99, 100, 100, 400, 402, 401}, 0, 101},
    {"only the latest nine count", {900, 900, 900, 900, 900, 1, 2, 3, 4, 5, 6, 7, 8, 9}, 0, 5},
};

TEST(LatestMedian, FollowsTheLatestValuesAndJumpsOnlyWhenTheNewestAgree) {
    for (const MedianCase& c : cases) {
        LatestMedian m;
        latest_median_reset(&m);
        int64_t median = 0;
        // Each add returns the median including that value; earlier returns are overwritten.
        for (const int64_t v : c.values) median = latest_median_add(&m, v, c.jump);
        EXPECT_EQ(median, c.median) << c.what;
    }
}

TEST(LatestMedian, StartsAfreshAfterAReset) {
    LatestMedian m;
    latest_median_reset(&m);
    for (int i = 0; i < 9; ++i) latest_median_add(&m, 1000, 10);
    // Without this reset the nine 1000s would stay in the window, and adding 3 would give 1000
    // instead of 3.
    latest_median_reset(&m);
    EXPECT_EQ(latest_median_add(&m, 3, 10), 3);
}

}  // namespace
