// The sharp scaler against its definition: whole factors copy every show
// pixel into an exact block; 2.25x keeps every pixel even with at most one
// blended pixel, weighted by area, where two show pixels meet.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <vector>

#include "tools/capture/sharp_scale.h"

namespace {

// A frame where neighbouring pixels differ in every channel.
std::vector<Pixel> test_frame() {
    std::vector<Pixel> frame(frame_pixels);
    uint32_t state = 12345;
    for (Pixel& p : frame) {
        state = state * 1664525u + 1013904223u;
        p = (state >> 8) & 0xffffff;
    }
    return frame;
}

uint32_t channel(Pixel p, int32_t c) { return (p >> (16 - 8 * c)) & 0xff; }

TEST(FitPicture, LargestCentredFourByThree) {
    struct Case {
        ScaledSize output;
        PictureArea area;
    };
    const Case cases[] = {
        {{640, 480}, {0, 0, 640, 480}},       {{1920, 1080}, {240, 0, 1440, 1080}},
        {{3840, 2160}, {480, 0, 2880, 2160}}, {{1280, 960}, {0, 0, 1280, 960}},
        {{1024, 1024}, {0, 128, 1024, 768}},  {{1000, 600}, {100, 0, 800, 600}},
    };
    for (const Case& c : cases) {
        const PictureArea a = fit_picture(c.output);
        EXPECT_EQ(a.x, c.area.x) << c.output.width << "x" << c.output.height;
        EXPECT_EQ(a.y, c.area.y) << c.output.width << "x" << c.output.height;
        EXPECT_EQ(a.width, c.area.width) << c.output.width << "x" << c.output.height;
        EXPECT_EQ(a.height, c.area.height) << c.output.width << "x" << c.output.height;
    }
}

TEST(SharpScale, WholeFactorsCopyEveryPixelIntoABlock) {
    const std::vector<Pixel> frame = test_frame();
    struct Case {
        ScaledSize output;
        int32_t factor;
    };
    const Case cases[] = {
        {{640, 480}, 1}, {{1280, 960}, 2}, {{1920, 1440}, 3}, {{2560, 1920}, 4}, {{2080, 1440}, 3}};
    for (const Case& c : cases) {
        const SharpScaler scaler = make_sharp_scaler(c.output);
        std::vector<Pixel> out(static_cast<size_t>(c.output.width) * c.output.height, 0xdeadbeef);
        sharp_scale(scaler, frame.data(), out.data());
        const PictureArea& a = scaler.picture;
        ASSERT_EQ(a.width, 640 * c.factor);
        int32_t wrong = 0;
        for (int32_t y = 0; y < c.output.height; ++y) {
            for (int32_t x = 0; x < c.output.width; ++x) {
                const bool inside = x >= a.x && x < a.x + a.width && y >= a.y && y < a.y + a.height;
                const Pixel expected =
                    inside ? frame[(y - a.y) / c.factor * frame_width + (x - a.x) / c.factor]
                           : Pixel{0};
                if (out[static_cast<size_t>(y) * c.output.width + x] != expected && ++wrong < 5) {
                    ADD_FAILURE() << c.factor << "x at " << x << "," << y;
                }
            }
        }
        EXPECT_EQ(wrong, 0) << c.factor << "x";
    }
}

// At 2.25x (640 -> 1440), every 4 show pixels fill 9 output pixels: show pixel
// s covers output [2.25 s, 2.25 (s + 1)). Output pixels inside one show pixel
// copy it; the one straddling a seam mixes its two neighbours by the share of
// its width each covers, here a quarter, a half or three quarters.
TEST(SharpScale, TwoAndAQuarterHasOneSoftPixelPerSeam) {
    // Across: the weights of the left show pixel in the 9-pixel period, as
    // quarters; -1 marks a pure copy of show pixel floor(4 d / 9).
    const int32_t left_quarters[9] = {-1, -1, 1, -1, 2, -1, 3, -1, -1};
    const int32_t left_of[9] = {0, 0, 0, 1, 1, 2, 2, 3, 3};
    const std::vector<Pixel> frame = test_frame();
    const SharpScaler scaler = make_sharp_scaler(ScaledSize{1920, 1080});
    std::vector<Pixel> out(1920 * 1080);
    sharp_scale(scaler, frame.data(), out.data());
    int32_t wrong = 0, soft = 0, copies = 0;
    for (int32_t y = 0; y < 1080; ++y) {
        const int32_t ty = y / 9 * 4 + left_of[y % 9];
        const int32_t qy = left_quarters[y % 9];
        for (int32_t x = 0; x < 1440; ++x) {
            const int32_t tx = x / 9 * 4 + left_of[x % 9];
            const int32_t qx = left_quarters[x % 9];
            // The two-by-two show pixels this output pixel may touch, with
            // weights in sixteenths.
            const int32_t wx0 = qx < 0 ? 4 : qx, wy0 = qy < 0 ? 4 : qy;
            Pixel expected = 0;
            for (int32_t c = 0; c < 3; ++c) {
                uint32_t sum = 0;
                for (int32_t j = 0; j < 2; ++j) {
                    for (int32_t i = 0; i < 2; ++i) {
                        const int32_t wx = i == 0 ? wx0 : 4 - wx0, wy = j == 0 ? wy0 : 4 - wy0;
                        if (wx == 0 || wy == 0) continue;
                        sum += static_cast<uint32_t>(wx * wy) *
                               channel(frame[(ty + j) * frame_width + tx + i], c);
                    }
                }
                expected |= ((sum + 8) / 16) << (16 - 8 * c);  // rounded half up
            }
            if (qx < 0 && qy < 0) ++copies;
            else ++soft;
            if (out[static_cast<size_t>(y) * 1920 + 240 + x] != expected && ++wrong < 5) {
                ADD_FAILURE() << "at " << x << "," << y;
            }
        }
        for (int32_t x : {0, 239, 1680, 1919})
            ASSERT_EQ(out[static_cast<size_t>(y) * 1920 + x], 0u);
    }
    EXPECT_EQ(wrong, 0);
    // 6 of every 9 output pixels are copies in each direction.
    EXPECT_EQ(copies, 1440 * 1080 / 81 * 36);
    EXPECT_EQ(soft, 1440 * 1080 - copies);
}

// The definition for one output pixel: the mean over the part of the
// 640r x 480r repeated image it covers, rounded half up.
Pixel defined_pixel(const std::vector<Pixel>& frame, const PictureArea& a, int32_t x, int32_t y) {
    const int64_t r = std::max((a.width + 639) / 640, (a.height + 479) / 480);
    const int64_t bw = 640 * r, bh = 480 * r, pw = a.width, ph = a.height;
    uint64_t sum[3] = {0, 0, 0};
    for (int64_t by = y * bh / ph; by * ph < (y + 1) * bh; ++by) {
        const int64_t oy = std::min((y + 1) * bh, (by + 1) * ph) - std::max(y * bh, by * ph);
        for (int64_t bx = x * bw / pw; bx * pw < (x + 1) * bw; ++bx) {
            const int64_t ox = std::min((x + 1) * bw, (bx + 1) * pw) - std::max(x * bw, bx * pw);
            for (int32_t c = 0; c < 3; ++c)
                sum[c] += static_cast<uint64_t>(ox * oy) * channel(frame[by / r * 640 + bx / r], c);
        }
    }
    const uint64_t area = static_cast<uint64_t>(bw * bh);
    Pixel p = 0;
    for (int32_t c = 0; c < 3; ++c)
        p |= static_cast<Pixel>((2 * sum[c] + area) / (2 * area)) << (16 - 8 * c);
    return p;
}

TEST(SharpScale, OddSizesFollowTheDefinition) {
    // 641x481 has no common unit for its shares (the exact division is used),
    // 1000x750 and 3840x2160 small ones (a table of quotients), 320x240 shrinks.
    const std::vector<Pixel> frame = test_frame();
    for (const ScaledSize size : {ScaledSize{641, 481}, ScaledSize{1000, 750},
                                  ScaledSize{3840, 2160}, ScaledSize{320, 240}}) {
        const SharpScaler scaler = make_sharp_scaler(size);
        std::vector<Pixel> out(static_cast<size_t>(size.width) * size.height);
        sharp_scale(scaler, frame.data(), out.data());
        const PictureArea& a = scaler.picture;
        int32_t wrong = 0;
        for (int32_t y = 0; y < a.height; y += 3) {
            for (int32_t x = y % 5; x < a.width; x += 5) {
                const Pixel got = out[static_cast<size_t>(a.y + y) * size.width + a.x + x];
                if (got != defined_pixel(frame, a, x, y) && ++wrong < 5)
                    ADD_FAILURE() << size.width << " at " << x << "," << y;
            }
        }
        EXPECT_EQ(wrong, 0) << size.width << "x" << size.height;
    }
}

TEST(AxisTaps, WeightsAddUpAndSpanAtMostTwoShowPixelsWhenEnlarging) {
    for (const int32_t target : {480, 481, 700, 1080, 1440, 2160, 2880, 4000}) {
        const AxisTaps axis = axis_taps(480, target);
        EXPECT_EQ(axis.repeat, (target + 479) / 480) << target;
        ASSERT_EQ(axis.first.size(), static_cast<size_t>(target) + 1);
        int32_t previous = 0;
        for (int32_t d = 0; d < target; ++d) {
            int32_t sum = 0;
            for (int32_t t = axis.first[d]; t < axis.first[d + 1]; ++t) sum += axis.taps[t].weight;
            EXPECT_EQ(sum, axis.total) << target << " pixel " << d;
            const int32_t count = axis.first[d + 1] - axis.first[d];
            EXPECT_GE(count, 1);
            EXPECT_LE(count, 2) << target << " pixel " << d;
            EXPECT_GE(axis.taps[axis.first[d]].source, previous);  // in order, no gaps skipped
            previous = axis.taps[axis.first[d + 1] - 1].source;
        }
        EXPECT_EQ(previous, 479);
    }
    // Shrinking averages whole groups: 640 -> 320 takes two pixels each.
    const AxisTaps half = axis_taps(640, 320);
    EXPECT_EQ(half.repeat, 1);
    for (int32_t d = 0; d < 320; ++d) {
        ASSERT_EQ(half.first[d + 1] - half.first[d], 2);
        EXPECT_EQ(half.taps[half.first[d]].source, 2 * d);
        EXPECT_EQ(2 * half.taps[half.first[d]].weight, half.total);
    }
}

}  // namespace
