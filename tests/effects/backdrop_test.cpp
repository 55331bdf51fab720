/*
 * Checks draw_backdrop and draw_logo against the shared cloud rings, logo layer and scroll offsets
 * they read. Each test writes its own patterns into those globals, and the fixture snapshots them
 * in SetUp and copies them back in TearDown, so later tests see the prepared clouds again. A
 * draw_backdrop call fills the whole frame: rows outside the band take the band colour, rows 111
 * and 368 turn black, and the 256 rows from 112 get the bright ring read at offset a plus the dark
 * ring read at offset b, with saturation. After drawing, the call steps both offsets. draw_logo
 * takes a pointer to the logo's top-left pixel in the frame and a weight.
 */
#include "effects/backdrop.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "effects/clouds.h"

namespace {

// Cells in one ring; each row is 1280 wide, twice the 640-column frame, so the visible window can
// start at any of 1280 offsets.
constexpr int32_t ring_pixels = cloud_width * cloud_height;

// Draws over rings and layers of the test's own and puts the real ones back
// afterwards, with the scroll offsets.
class Backdrop : public ::testing::Test {
protected:
    // Copies the globals out before a test overwrites them: each ring is ring_pixels long, and the
    // logo is logo_width × logo_height.
    void SetUp() override {
        saved_bright.assign(bright_clouds, bright_clouds + ring_pixels);
        saved_dark.assign(dark_clouds, dark_clouds + ring_pixels);
        saved_logo.assign(logo_layer, logo_layer + logo_width * logo_height);
        saved_a = cloud_scroll_a;
        saved_b = cloud_scroll_b;
    }
    // Writes the copies back with memcpy, so the sizes must match what SetUp read. The offsets are
    // restored too, because every draw_backdrop call steps them.
    void TearDown() override {
        std::memcpy(bright_clouds, saved_bright.data(), ring_pixels * sizeof(Pixel));
        std::memcpy(dark_clouds, saved_dark.data(), ring_pixels * sizeof(Pixel));
        std::memcpy(logo_layer, saved_logo.data(), saved_logo.size() * sizeof(Pixel));
        cloud_scroll_a = saved_a;
        cloud_scroll_b = saved_b;
    }

    std::vector<Pixel> saved_bright, saved_dark, saved_logo;
    int32_t saved_a = 0, saved_b = 0;
};

// A ring whose every pixel tells its row and column apart; the top byte is 0.
Pixel ring_mark(int32_t row, int32_t column) { return static_cast<Pixel>(row << 11 | column); }

// Marking one ring and zeroing the other isolates a layer: adding a zero ring leaves the marked
// layer as the band.
void fill_ring(Pixel* ring, bool marked) {
    for (int32_t k = 0; k < cloud_height; ++k) {
        for (int32_t c = 0; c < cloud_width; ++c)
            ring[k * cloud_width + c] = marked ? ring_mark(k, c) : 0;
    }
}

// Frame column x of cloud row k must show ring column (x + offset) mod 1280.
void expect_band_shows(const std::vector<Pixel>& frame, int32_t offset) {
    for (int32_t k = 0; k < cloud_height; ++k) {
        for (int32_t x = 0; x < frame_width; ++x) {
            // The band starts at frame row 112. ASSERT_EQ leaves this helper at the first wrong
            // pixel instead of reporting up to 640 × 256 failures.
            ASSERT_EQ(frame[(112 + k) * frame_width + x], ring_mark(k, (x + offset) % cloud_width))
                << "offset " << offset << " row " << k << " column " << x;
        }
    }
}

}  // namespace

// The frame starts as all ones, which matches no mark (a mark's top byte is 0), so any band pixel
// left unwritten fails.
TEST_F(Backdrop, BrightLayerIsTheRingSeenFromItsOffset) {
    fill_ring(bright_clouds, true);
    fill_ring(dark_clouds, false);
    // These offsets sit around the halfway point 640 and near the ring's end, where a window row
    // wraps back to ring column 0.
    for (int32_t a : {0, 1, 639, 640, 641, 1000, 1276, 1278}) {
        std::vector<Pixel> frame(frame_pixels, 0xFFFFFFFF);
        cloud_scroll_a = a;
        draw_backdrop(frame.data(), backdrop_colour);
        expect_band_shows(frame, a);
    }
    // 641: ring columns 641..1279 in frame columns 0..638, ring column 0 last.
    std::vector<Pixel> frame(frame_pixels, 0);
    cloud_scroll_a = 641;
    draw_backdrop(frame.data(), backdrop_colour);
    // Frame column 638 reads ring column 641 + 638 = 1279. Column 639 would read 1280, which wraps
    // to 0.
    EXPECT_EQ(frame[112 * frame_width + 638], ring_mark(0, 1279));
    EXPECT_EQ(frame[112 * frame_width + 639], ring_mark(0, 0));
}

// The bright ring is zeroed and a is held at 0, so the band shows the dark ring alone, read from
// offset b.
TEST_F(Backdrop, DarkLayerIsAddedFromItsOwnOffset) {
    fill_ring(bright_clouds, false);
    fill_ring(dark_clouds, true);
    for (int32_t b : {0, 640, 641, 1100, 1274, 1279}) {
        std::vector<Pixel> frame(frame_pixels, 0xFFFFFFFF);
        cloud_scroll_a = 0;
        cloud_scroll_b = b;
        draw_backdrop(frame.data(), backdrop_colour);
        expect_band_shows(frame, b);
    }
}

// Each colour pair has one channel that saturates: 0x46 + 0x20 = 0x66, 0xF0 + 0x20 = 0x110 capped
// at 0xFF, and 0x6A + 0x20 = 0x8A. Every band row 112..367 therefore reads 0x0066FF8A.
TEST_F(Backdrop, BandIsTheSaturatedSumOfTheLayers) {
    for (int32_t i = 0; i < ring_pixels; ++i) {
        bright_clouds[i] = 0x0046F06A;
        dark_clouds[i] = 0x00202020;
    }
    std::vector<Pixel> frame(frame_pixels, 0);
    draw_backdrop(frame.data(), backdrop_colour);
    for (int32_t i = 112 * frame_width; i < 368 * frame_width; ++i)
        ASSERT_EQ(frame[i], 0x0066FF8Au) << i;
}

TEST_F(Backdrop, ScrollOffsetsStepAndWrap) {
    struct Case {
        int32_t a, b, next_a, next_b;
    };
    // a steps by 2 and b by 7. An offset that reaches 1280 or more restarts at 0 instead of
    // keeping the remainder: 1274 + 7 = 1281 gives 0, not 1.
    const Case cases[] = {
        {0, 0, 2, 7},       {640, 640, 642, 647}, {1276, 1272, 1278, 1279},
        {1278, 1274, 0, 0}, {1279, 1279, 0, 0},
    };
    std::vector<Pixel> frame(frame_pixels);
    for (const Case& c : cases) {
        cloud_scroll_a = c.a;
        cloud_scroll_b = c.b;
        draw_backdrop(frame.data(), backdrop_colour);
        EXPECT_EQ(cloud_scroll_a, c.next_a) << "from " << c.a;
        EXPECT_EQ(cloud_scroll_b, c.next_b) << "from " << c.b;
    }
}

// From 0, a comes back to 0 after 1280 / 2 = 640 calls. b climbs 0, 7, …, 1274 over 182 steps, and
// the 183rd step overshoots to 1281, so b resets on call 183.
TEST_F(Backdrop, ScrollPeriodsAre640And183Frames) {
    std::vector<Pixel> frame(frame_pixels);
    cloud_scroll_a = 0;
    cloud_scroll_b = 0;
    int32_t first_a_repeat = 0, first_b_repeat = 0;
    for (int32_t call = 1; call <= 640; ++call) {
        draw_backdrop(frame.data(), backdrop_colour);
        if (first_a_repeat == 0 && cloud_scroll_a == 0) first_a_repeat = call;
        if (first_b_repeat == 0 && cloud_scroll_b == 0) first_b_repeat = call;
    }
    EXPECT_EQ(first_a_repeat, 640);
    EXPECT_EQ(first_b_repeat, 183);
}

// Three band colours (including 0 and one with a non-zero top byte) meet three earlier frame
// contents, so no row outside the band may keep what the frame held.
TEST_F(Backdrop, FlatBandsAndDividersWhateverTheFrameHeld) {
    for (Pixel band : {backdrop_colour, Pixel{0xAB123456}, Pixel{0}}) {
        for (Pixel before : {Pixel{0xFFFFFFFF}, Pixel{0}, Pixel{0x5A5A5A5A}}) {
            std::vector<Pixel> frame(frame_pixels, before);
            draw_backdrop(frame.data(), band);
            for (int32_t y = 0; y < frame_height; ++y) {
                if (y >= 112 && y < 368) continue;
                // The rows just above and below the cloud band are black dividers, whatever band
                // colour is passed.
                const Pixel expected = (y == 111 || y == 368) ? 0u : band;
                for (int32_t x = 0; x < frame_width; ++x) {
                    ASSERT_EQ(frame[y * frame_width + x], expected) << x << "," << y;
                }
            }
        }
    }
}

// Every logo pixel is 0xFEFEFEFE, so each weighted contribution is a single known number.
TEST_F(Backdrop, LogoWeights) {
    for (Pixel& p : logo_layer) p = 0xFEFEFEFE;
    // Cloud-like pixels under the logo, and others around it.
    std::vector<Pixel> before(frame_pixels);
    // Neighbouring pixels cycle through 0x00010203, 0x00111213 and 0x00212223, so a shifted write
    // shows up. 0x21 + 253 saturates, while 0x01 + 253 = 254 does not.
    for (int32_t i = 0; i < frame_pixels; ++i)
        before[i] = static_cast<Pixel>(0x00010203 + (i % 3) * 0x00101010);
    // The logo is expected to cover frame rows 210..267 and columns 125..494, starting at this
    // pixel.
    const int32_t target = 210 * frame_width + 125;
    before[target] = 0x00010203;

    std::vector<Pixel> frame = before;
    draw_logo(frame.data() + target, 0);
    EXPECT_EQ(frame, before);

    // Weight 255 adds (0xFE * 255 + 128) >> 8 = 253 to a colour byte, and
    // (0xFE * 255) >> 8 = 253 to the top byte; each saturates at 255.
    frame = before;
    draw_logo(frame.data() + target, 255);
    for (int32_t y = 0; y < frame_height; ++y) {
        for (int32_t x = 0; x < frame_width; ++x) {
            const int32_t i = y * frame_width + x;
            // The logo spans 58 rows and 370 columns from the target; every pixel outside that
            // must be unchanged.
            const bool under = y >= 210 && y < 268 && x >= 125 && x < 495;
            Pixel expected = before[i];
            if (under) {
                // The frame's top byte was 0, so it becomes the logo's 253. Each colour byte is
                // the old byte plus 253, capped at 255.
                expected = 0xFD000000;
                for (int shift = 0; shift < 24; shift += 8) {
                    const uint32_t sum = ((before[i] >> shift) & 0xFF) + 253;
                    expected |= (sum > 255 ? 255 : sum) << shift;
                }
            }
            ASSERT_EQ(frame[i], expected) << x << "," << y;
        }
    }
    // The first logo pixel over 0x00010203: 254, 255, 255 and the top byte 253.
    EXPECT_EQ(frame[target], 0xFDFEFFFFu);
}
