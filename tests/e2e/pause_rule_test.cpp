// The rule that excuses what a pause of the whole machine disturbs, on
// made-up traces: a pause that explains, one too short or too far away to
// explain, and a fault with no pause at all.
#include "tests/e2e/pause_rule.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

constexpr uint64_t ms = 1000000;

// One stall of 80 ms at 10.000 s .. 10.080 s.
const std::vector<Stall> one_stall = {{10000 * ms, 10080 * ms}};

struct JoltCase {
    const char* what;
    std::vector<Stall> stalls;
    uint64_t shown_ms, heard_ms;
    bool excused;
};

const JoltCase jolt_cases[] = {
    {"no stall at all: a late jolt is judged", {}, 10500, 10440, false},
    {"shown during the stall", one_stall, 10050, 10030, true},
    {"shown while the clock comes back, 1.4 s after", one_stall, 11480, 11420, true},
    {"shown 1.6 s after: judged again", one_stall, 11680, 11620, false},
    {"shown 50 ms before the stall", one_stall, 9950, 9960, true},
    {"shown and heard well before the stall", one_stall, 9850, 9840, false},
    {"shown before the window, its snare heard inside it", one_stall, 9800, 9920, true},
    {"a stall of another run's time does not reach",
     {{50000 * ms, 50300 * ms}},
     10050,
     10030,
     false},
};

TEST(PauseRule, ExcusesTheJoltsAStallCanHaveMovedAndNoOther) {
    for (const JoltCase& c : jolt_cases) {
        EXPECT_EQ(jolt_excused(c.stalls, c.shown_ms * ms, c.heard_ms * ms), c.excused) << c.what;
    }
}

struct GapCase {
    const char* what;
    std::vector<Stall> stalls;
    uint64_t start_ms, length_ms;
    bool excused;
};

const GapCase gap_cases[] = {
    {"a gap with no stall is a fault", {}, 10000, 30, false},
    {"an 80 ms stall explains a 60 ms gap in it", one_stall, 10020, 60, true},
    {"and one up to twice its length", one_stall, 10020, 160, true},
    {"but not one longer than that", one_stall, 10020, 170, false},
    {"a 25 ms stall is too short for a 60 ms gap", {{10000 * ms, 10025 * ms}}, 10000, 60, false},
    {"the stream may run dry once more while it fills up", one_stall, 11080, 60, true},
    {"the ear may place the gap up to 100 ms before the stall", one_stall, 9950, 60, true},
    {"a stall two seconds away explains nothing", one_stall, 12080, 60, false},
    {"nor one after the gap", one_stall, 9800, 60, false},
};

TEST(PauseRule, ExcusesAGapOnlyNearAStallLongEnoughToExplainIt) {
    for (const GapCase& c : gap_cases) {
        EXPECT_EQ(gap_excused(c.stalls, c.start_ms * ms, c.length_ms * ms), c.excused) << c.what;
    }
}

// A run's jolts judged as the live runs judge them: the excused ones leave
// the median and the per-jolt bound alone, and a fault outside any window is
// caught however the rest went.
TEST(PauseRule, JudgesEveryJoltOutsideTheWindowsByTheFullBounds) {
    std::vector<JoltSeen> jolts;
    // A beat every 960 ms from 2 s on, each shown 4 ms after its snare...
    for (uint64_t beat = 2000; beat < 20000; beat += 960)
        jolts.push_back({(beat + 4) * ms, beat * ms});
    // ...but the one heard while the clock comes back from the stall (10.64 s)
    // comes 70 ms late, and one at 16.4 s with no stall near it 40 ms early.
    size_t faulty = jolts.size();
    for (size_t i = 0; i < jolts.size(); ++i) {
        const uint64_t heard = jolts[i].heard_ns;
        if (heard == 10640 * ms) jolts[i].shown_ns = heard + 70 * ms;
        if (heard == 16400 * ms) {
            jolts[i].shown_ns = heard - 40 * ms;
            faulty = i;
        }
    }
    ASSERT_LT(faulty, jolts.size()) << "the made-up trace has no beat at 16.4 s";

    const JoltVerdict with_stall = judge_jolts(jolts, one_stall, 35);
    EXPECT_EQ(with_stall.excused, 1u);
    EXPECT_EQ(with_stall.judged_ms.size(), jolts.size() - 1);
    EXPECT_DOUBLE_EQ(with_stall.median_ms, 4.0);
    EXPECT_EQ(with_stall.out_of_bounds, std::vector<size_t>{faulty});

    // Without the stall nothing is excused: the late one fails as well.
    const JoltVerdict without = judge_jolts(jolts, {}, 35);
    EXPECT_EQ(without.excused, 0u);
    EXPECT_EQ(without.out_of_bounds.size(), 2u);
}

}  // namespace
