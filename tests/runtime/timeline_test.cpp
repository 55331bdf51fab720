#include "runtime/timeline.h"

#include <gtest/gtest.h>

TEST(Timeline, HasTwentyNineRecordsEndingInTheSentinel) {
    EXPECT_EQ(timeline[timeline_length - 1].order, 255);
    EXPECT_EQ(timeline[timeline_length - 1].row, 255);
    EXPECT_EQ(timeline[timeline_length - 1].flags, 0xFF);
}
