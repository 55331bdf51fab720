// The display's flip-to-light estimate: the median of the latest frames,
// clamped, and the first guess before any frame.
#include <gtest/gtest.h>

#include <vector>

#include "platform/display_latency.h"

namespace {

constexpr int64_t ms = 1000000;

struct EstimateCase {
    const char* name;
    std::vector<int64_t> samples;
    int64_t expected;
};

const EstimateCase estimate_cases[] = {
    {"none_gives_the_first_guess", {}, display_latency_first_guess_ns},
    {"one", {7 * ms}, 7 * ms},
    {"odd_count_middle_value", {30 * ms, 2 * ms, 9 * ms}, 9 * ms},
    {"even_count_lower_middle", {4 * ms, 20 * ms, 6 * ms, 5 * ms}, 5 * ms},
    // One stalled frame in many does not move it.
    {"a_stall_is_ignored", {16 * ms, 17 * ms, 200 * ms, 16 * ms, 18 * ms}, 17 * ms},
    {"clamped_to_the_most", {90 * ms, 95 * ms, 99 * ms}, display_latency_most_ns},
    {"never_negative", {-3 * ms, -1 * ms, -2 * ms}, 0},
};

class DisplayLatencyEstimate : public ::testing::TestWithParam<EstimateCase> {};

TEST_P(DisplayLatencyEstimate, IsTheClampedMedian) {
    const EstimateCase& c = GetParam();
    EXPECT_EQ(display_latency_estimate(c.samples.data(), c.samples.size()), c.expected);
}

INSTANTIATE_TEST_SUITE_P(Cases, DisplayLatencyEstimate, ::testing::ValuesIn(estimate_cases),
                         [](const ::testing::TestParamInfo<EstimateCase>& info) {
                             return std::string(info.param.name);
                         });

TEST(DisplayLatency, FollowsTheLatestWindowOfRecordedFrames) {
    display_latency_reset();
    EXPECT_EQ(display_latency_ns(), display_latency_first_guess_ns);
    // A window of 3 ms frames, then the screen slows to 25 ms: once more than
    // half the window is slow, the estimate is the slow time.
    for (size_t i = 0; i < display_latency_window; ++i) display_latency_record(3 * ms);
    EXPECT_EQ(display_latency_ns(), 3 * ms);
    for (size_t i = 0; i < display_latency_window / 2; ++i) display_latency_record(25 * ms);
    EXPECT_EQ(display_latency_ns(), 3 * ms);
    display_latency_record(25 * ms);
    EXPECT_EQ(display_latency_ns(), 25 * ms);
    display_latency_reset();
    EXPECT_EQ(display_latency_ns(), display_latency_first_guess_ns);
}

}  // namespace
