#include "effects/clouds.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <iterator>
#include <vector>

#include "effects/cloud_rand.h"

namespace {

// A fresh generation into storage of the test's own, from the start state.
std::vector<int32_t> generate_grey() {
    std::vector<int32_t> cells(cloud_width * cloud_height, -1);
    cloud_rand_reset();
    cloud_init(cells.data(), cloud_width, cloud_height);
    cloud_generate();
    return cells;
}

int32_t channel(Pixel p, int shift) { return static_cast<int32_t>((p >> shift) & 0xFF); }

}  // namespace

TEST(CloudRand, FollowsTheDefinedSequenceFromStateOne) {
    cloud_rand_reset();
    // s1 = 214013 + 2531011 = 2745024, and 2745024 >> 16 = 41; the next states
    // follow the same recurrence.
    uint32_t s = 1;
    for (int i = 0; i < 1000; ++i) {
        s = s * 214013u + 2531011u;
        ASSERT_EQ(cloud_rand(), static_cast<int32_t>((s >> 16) & 0x7FFF)) << "draw " << i;
    }
    EXPECT_EQ(cloud_rand_draws(), 1000u);

    cloud_rand_reset();
    EXPECT_EQ(cloud_rand_draws(), 0u);
    EXPECT_EQ(cloud_rand(), 41);
    EXPECT_EQ(cloud_rand(), 18467);
    EXPECT_EQ(cloud_rand(), 6334);
}

TEST(CloudGenerator, FreshRunGivesThePublishedTexture) {
    const std::vector<int32_t> grey = generate_grey();
    EXPECT_EQ(cloud_rand_draws(), 916351u);
    EXPECT_EQ(cloud_grid.cells, grey.data());
    EXPECT_EQ(cloud_grid.width, cloud_width);
    EXPECT_EQ(cloud_grid.height, cloud_height);

    int64_t sum = 0;
    int32_t lowest = 256, highest = -1;
    for (const int32_t cell : grey) {
        const int32_t v = cell & 0xFF;
        ASSERT_EQ(cell, v | v << 8 | v << 16);
        sum += v;
        lowest = std::min(lowest, v);
        highest = std::max(highest, v);
    }
    EXPECT_EQ(lowest, 82);
    EXPECT_EQ(highest, 171);
    EXPECT_EQ(sum, 39148549);

    const int32_t row0[8] = {128, 127, 127, 127, 127, 127, 127, 127};
    for (int x = 0; x < 8; ++x) EXPECT_EQ(grey[x] & 0xFF, row0[x]) << "column " << x;

    for (int y = 0; y < cloud_height; ++y) {
        ASSERT_EQ(grey[y * cloud_width + cloud_width - 1], grey[y * cloud_width]) << "row " << y;
    }
    const std::vector<int32_t> first_row(grey.begin(), grey.begin() + cloud_width);
    const std::vector<int32_t> last_row(grey.end() - cloud_width, grey.end());
    EXPECT_NE(first_row, last_row);
}

TEST(CloudGenerator, InitClearsOnlyAGridItCanGenerate) {
    struct Case {
        int32_t width, height, cleared;
    };
    // Two negative sizes have a positive product but no grid: refused too.
    const Case cases[] = {{2, 2, 4}, {3, 1, 3}, {-2, 3, 0}, {0, 5, 0}, {5, 0, 0}, {-2, -3, 0}};
    for (const Case& c : cases) {
        int32_t cells[8] = {9, 9, 9, 9, 9, 9, 9, 9};
        cloud_init(cells, c.width, c.height);
        for (int i = 0; i < 8; ++i)
            EXPECT_EQ(cells[i], i < c.cleared ? 0 : 9) << c.width << "x" << c.height;
        const bool kept = c.cleared > 0;
        EXPECT_EQ(cloud_grid.width, kept ? c.width : 0);
        EXPECT_EQ(cloud_grid.height, kept ? c.height : 0);
        EXPECT_EQ(cloud_grid.cells, kept ? cells : nullptr);
    }
}

// A refused size makes generation a no-op: no division by zero, no draw, no
// write around the storage (the guard cells on both sides stay as they were).
TEST(CloudGenerator, RefusedSizesGenerateNothing) {
    struct Case {
        int32_t width, height;
    };
    const Case cases[] = {{0, 0},          {0, 4},         {4, 0},       {-1, -1},      {-3, 2},
                          {INT32_MIN, -1}, {65536, 65536}, {8388608, 1}, {1, INT32_MAX}};
    for (const Case& c : cases) {
        int32_t storage[12] = {7, 7, 7, 7, 7, 7, 7, 7, 7, 7, 7, 7};
        cloud_rand_reset();
        cloud_init(storage + 4, c.width, c.height);
        cloud_generate();
        cloud_subdivide(0, 0, 3, 3);
        EXPECT_EQ(cloud_rand_draws(), 0u) << c.width << "x" << c.height;
        for (const int32_t v : storage) EXPECT_EQ(v, 7) << c.width << "x" << c.height;
    }
}

// Rectangles outside the recorded grid, or with their corners swapped, are
// not subdivided.
TEST(CloudGenerator, SubdivideStaysInsideItsGrid) {
    const int32_t rectangles[][4] = {{-1, 0, 2, 2}, {0, -1, 2, 2}, {0, 0, 5, 2},
                                     {0, 0, 2, 3},  {3, 0, 1, 2},  {0, 2, 2, 0}};
    for (const auto& r : rectangles) {
        int32_t storage[5 * 3 + 8];
        std::fill(std::begin(storage), std::end(storage), 7);
        cloud_init(storage + 4, 5, 3);
        cloud_rand_reset();
        cloud_subdivide(r[0], r[1], r[2], r[3]);
        EXPECT_EQ(cloud_rand_draws(), 0u) << r[0] << "," << r[1] << " " << r[2] << "," << r[3];
        for (int i = 0; i < 4; ++i) EXPECT_EQ(storage[i], 7);
        for (int i = 4 + 15; i < 4 + 15 + 4; ++i) EXPECT_EQ(storage[i], 7);
    }
}

// A 5 x 3 grid whose row 1 holds 10 20 30 40 50; rows 0 and 2 are unset.
TEST(CloudGenerator, ThinRectanglesStepOnceOrNotAtAll) {
    struct Case {
        int32_t x1, x2;  // on row 1
        uint64_t draws;
        int32_t expected[5];  // row 1 afterwards
    };
    // 3 x 1 at x 1..3: a = (2 * 256) / 8 = 64, half 32, centre (2, 1). The top
    // edge cell (2, 1) is set already, so the step draws for the centre only:
    // (41 % 64 - 32 + 20 + 40 + 40 + 20) / 4 = 129 / 4 = 32. The centre is the
    // top edge cell too and keeps the centre's value.
    // At x 0..2 the same draw gives (41 - 32 + 10 + 30 + 30 + 10) / 4 = 22 at
    // (1, 1), and the wrap copies column 0 into column 4.
    const Case cases[] = {
        {0, 1, 0, {10, 20, 30, 40, 50}},
        {3, 4, 0, {10, 20, 30, 40, 50}},
        {1, 3, 1, {10, 20, 32, 40, 50}},
        {0, 2, 1, {10, 22, 30, 40, 10}},
    };
    for (const Case& c : cases) {
        int32_t cells[15];
        cloud_init(cells, 5, 3);
        for (int x = 0; x < 5; ++x) cells[5 + x] = 10 * (x + 1);
        cloud_rand_reset();
        cloud_subdivide(c.x1, 1, c.x2, 1);
        EXPECT_EQ(cloud_rand_draws(), c.draws) << c.x1 << ".." << c.x2;
        for (int x = 0; x < 5; ++x)
            EXPECT_EQ(cells[5 + x], c.expected[x]) << c.x1 << ".." << c.x2 << " x " << x;
        for (int x = 0; x < 5; ++x)
            EXPECT_EQ(cells[x] | cells[10 + x], 0) << "rows 0 and 2 stay unset";
    }
}

TEST(CloudGenerator, EmptyEdgeCellsDrawInStepOrder) {
    // 3 x 1 with the middle unset: the top edge draws 41, then the centre
    // draws 18467 (18467 % 64 = 35) and overwrites it.
    int32_t cells[15];
    cloud_init(cells, 5, 3);
    cells[5 + 1] = 100;
    cells[5 + 3] = 120;
    cloud_rand_reset();
    cloud_subdivide(1, 1, 3, 1);
    EXPECT_EQ(cloud_rand_draws(), 2u);
    EXPECT_EQ(cells[5 + 2], (35 - 32 + 100 + 120 + 120 + 100) / 4);
}

TEST(CloudRings, RingColoursOfAGrey) {
    struct Case {
        int32_t grey;
        Pixel dark, bright;
    };
    const Case cases[] = {
        {0, 0x00000000, 0x0046616A},
        {128, 0x002B2B2B, 0x006C8790},
        {255, 0x00555555, 0x0091ACB5},
    };
    for (const Case& c : cases) {
        const Pixel grey = static_cast<Pixel>(c.grey * 0x010101);
        EXPECT_EQ(dark_cloud_pixel(grey), c.dark) << c.grey;
        EXPECT_EQ(bright_cloud_pixel(grey), c.bright) << c.grey;
    }
}

TEST(CloudRings, PreparedRingsAreTheTintsOfTheFreshTexture) {
    // Twice in a row: each preparation starts the sequence afresh.
    for (int round = 0; round < 2; ++round) {
        prepare_clouds();
        const std::vector<int32_t> grey = generate_grey();
        for (int32_t i = 0; i < cloud_width * cloud_height; ++i) {
            const int32_t v = grey[i] & 0xFF;
            const Pixel dark = dark_clouds[i];
            const Pixel bright = bright_clouds[i];
            ASSERT_EQ(dark >> 24, 0u) << i;
            ASSERT_EQ(bright >> 24, 0u) << i;
            for (int shift = 0; shift < 24; shift += 8) {
                ASSERT_EQ(channel(dark, shift), (v * 86) >> 8) << i;
            }
            ASSERT_EQ(channel(bright, 0), ((v * 76) >> 8) + 0x6A) << i;
            ASSERT_EQ(channel(bright, 8), ((v * 76) >> 8) + 0x61) << i;
            ASSERT_EQ(channel(bright, 16), ((v * 76) >> 8) + 0x46) << i;
        }
        for (int y = 0; y < cloud_height; ++y) {
            ASSERT_EQ(dark_clouds[y * cloud_width + cloud_width - 1], dark_clouds[y * cloud_width]);
            ASSERT_EQ(bright_clouds[y * cloud_width + cloud_width - 1],
                      bright_clouds[y * cloud_width]);
        }
    }
}
