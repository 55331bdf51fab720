// Output frame j of a video at `rate` shows show frame floor(20 j / rate).
#include <gtest/gtest.h>

#include "tools/capture/frame_rate.h"

namespace {

TEST(FrameRate, RepeatPatterns) {
    struct Case {
        int32_t rate;
        int32_t copies[6];
    };
    const Case cases[] = {{20, {1, 1, 1, 1, 1, 1}},
                          {30, {2, 1, 2, 1, 2, 1}},
                          {50, {3, 2, 3, 2, 3, 2}},
                          {60, {3, 3, 3, 3, 3, 3}}};
    for (const Case& c : cases) {
        EXPECT_TRUE(supported_frame_rate(c.rate));
        for (int32_t i = 0; i < 6; ++i)
            EXPECT_EQ(copies_of_show_frame(i, c.rate), c.copies[i]) << c.rate << " " << i;
    }
    for (const int32_t rate : {0, 10, 24, 25, 40, 120})
        EXPECT_FALSE(supported_frame_rate(rate)) << rate;
}

TEST(FrameRate, OutputFramesFollowTheFiftyMillisecondClock) {
    for (const int32_t rate : {20, 30, 50, 60}) {
        // Output frame j starts at j / rate s and shows the show frame whose
        // 50 ms slot contains that moment: counted in 1/(20 rate) s,
        // [i rate, (i + 1) rate) holds 20 j.
        int64_t j = 0;
        for (int64_t i = 0; i < 3685; ++i) {
            for (int32_t n = 0; n < copies_of_show_frame(i, rate); ++n, ++j) {
                ASSERT_EQ(show_frame_at(j, rate), i) << rate << " fps, output " << j;
                ASSERT_LE(i * rate, 20 * j);
                ASSERT_LT(20 * j, (i + 1) * rate);
            }
        }
        EXPECT_EQ(j, output_frame_count(3685, rate));
        // The whole show lasts 184.25 s at every rate.
        EXPECT_EQ(output_frame_count(3685, rate), (3685 * rate + 19) / 20) << rate;
    }
    EXPECT_EQ(output_frame_count(3685, 60), 11055);
    EXPECT_EQ(output_frame_count(3, 30), 5);  // 150 ms: frames at 0, 33, 67, 100, 133 ms
}

}  // namespace
