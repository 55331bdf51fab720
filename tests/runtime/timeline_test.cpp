/*
 * Tests the record table that drives the show and advance_timeline, which walks it. One test
 * checks every field of every record against an expected list that ends in an all-255 sentinel. A
 * parameterised suite sets the shared globals timeline_cursor and scene_started, then calls
 * advance_timeline repeatedly with one (order, row). It checks where the cursor stops and what the
 * mark becomes: 1 after a move, unchanged otherwise.
 */
#include "runtime/timeline.h"

#include <gtest/gtest.h>

#include <cctype>
#include <string>

#include "effects/scenes.h"

namespace {

// Cases name records by index, so the cursor pointer is turned back into its offset in timeline.
int32_t cursor_index() { return static_cast<int32_t>(timeline_cursor - timeline); }

TEST(Timeline, TableHoldsEveryEventInOrder) {
    struct Row {
        int32_t order, row, flags;
        SceneHandler handler;
    };
    // Sized by timeline_length, so a table that grows or shrinks makes this list too long to
    // compile, or leaves zeroed rows whose null handler fails.
    const Row expected[timeline_length] = {
        {0, 0, 0x00, scene_picture},       {0, 2, 0x01, scene_picture},
        {1, 24, 0x02, scene_picture},      {1, 44, 0x00, scene_clouds},
        {2, 0, 0x00, scene_sphere_intro},  {4, 0, 0x13, scene_page},
        {5, 32, 0x12, scene_page},         {6, 0, 0x23, scene_page},
        {7, 32, 0x22, scene_page},         {8, 0, 0x31, scene_page},
        {9, 32, 0x30, scene_page},         {10, 0, 0x41, scene_page},
        {11, 32, 0x40, scene_page},        {11, 52, 0x46, scene_page},
        {12, 0, 0x53, scene_page},         {13, 32, 0x52, scene_page},
        {14, 0, 0x63, scene_page},         {15, 32, 0x62, scene_page},
        {16, 0, 0x73, scene_page},         {17, 32, 0x72, scene_page},
        {18, 0, 0x83, scene_page},         {19, 32, 0x82, scene_page},
        {19, 56, 0x00, scene_sphere_logo}, {19, 60, 0x01, scene_sphere_logo},
        {22, 0, 0x0A, scene_logo_fade},    {22, 8, 0x04, scene_logo_fade},
        {22, 32, 0x05, scene_logo_fade},   {23, 63, 0x00, scene_end},
        {255, 255, 0xFF, scene_end},
    };
    // SCOPED_TRACE puts the record index on each failing field.
    for (int32_t i = 0; i < timeline_length; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(timeline[i].order, expected[i].order);
        EXPECT_EQ(timeline[i].row, expected[i].row);
        EXPECT_EQ(timeline[i].flags, expected[i].flags);
        EXPECT_EQ(timeline[i].handler, expected[i].handler);
    }
}

// One row: the cursor starts on `start` with scene_started at `started_before`;
// advance_timeline is called `turns` times with (order, row).
struct StepCase {
    const char* what;
    int32_t start;
    int32_t started_before;
    int32_t order, row;
    int32_t turns;
    int32_t expected_cursor;
    int32_t expected_started;
};

class TimelineStep : public ::testing::TestWithParam<StepCase> {};

TEST_P(TimelineStep, MovesAtMostOneRecordPerTurn) {
    const StepCase& c = GetParam();
    timeline_cursor = timeline + c.start;
    scene_started = c.started_before;
    // Repeating one position several turns shows both a stall (cursor stays) and a walk of at most
    // one record per call.
    for (int32_t i = 0; i < c.turns; ++i) advance_timeline(c.order, c.row);
    EXPECT_EQ(cursor_index(), c.expected_cursor);
    EXPECT_EQ(scene_started, c.expected_started);
}

// As the cases show, the next record is reached only when order and row each reach its own, not by
// order first. Record 6 is (5,32): at (6,0) through (6,31) the cursor stays on 5, and at (6,32) it
// moves.
const StepCase step_cases[] = {
    {"first turn at (0,0) keeps the start-up mark", 0, -1, 0, 0, 1, 0, -1},
    {"(0,1) is before record 1", 0, 0, 0, 1, 1, 0, 0},
    {"(0,2) reaches record 1", 0, 0, 0, 2, 1, 1, 1},
    {"(5,31) is before (5,32)", 5, 0, 5, 31, 1, 5, 0},
    {"(5,32) is reached at order 5 row 32", 5, 0, 5, 32, 1, 6, 1},
    {"at order 6 row 0 the row 32 is not reached", 5, 0, 6, 0, 3, 5, 0},
    {"at order 6 row 31 still not", 5, 0, 6, 31, 1, 5, 0},
    {"at order 6 from row 32 on", 5, 0, 6, 32, 1, 6, 1},
    {"(20,10) does not reach record 22 at row 56", 21, 0, 20, 10, 4, 21, 0},
    {"(20,56) reaches record 22", 21, 0, 20, 56, 1, 22, 1},
    {"a stall at (2,0) waits on record 2", 2, 0, 2, 0, 10, 2, 0},
    {"record 3 passes at (2,44)", 2, 0, 2, 44, 1, 3, 1},
    {"one record per turn even far ahead", 0, -1, 65535, 65535, 1, 1, 1},
    {"all bits set walks to the end one per turn", 0, -1, 65535, 65535, 28, 28, 1},
    {"never past the sentinel", 0, 0, 65535, 65535, 200, 28, 1},
    {"on the sentinel nothing changes", 28, 0, 65535, 65535, 3, 28, 0},
};

// Non-alphanumerics become underscores, since parameter names may hold only letters, digits and
// underscores.
INSTANTIATE_TEST_SUITE_P(Positions, TimelineStep, ::testing::ValuesIn(step_cases),
                         [](const auto& info) {
                             std::string name = info.param.what;
                             for (char& ch : name) {
                                 if (!std::isalnum(static_cast<unsigned char>(ch))) ch = '_';
                             }
                             return name;
                         });

}  // namespace
