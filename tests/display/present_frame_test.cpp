/*
 * Tests present_frame against the display fakes. For each of three destination layouts, picked by
 * how many of the depths 32 and 24 the fake refuses, and with no padding or 13 bytes of padding
 * after each row, the frame is converted pixel by pixel into the locked back buffer and flipped
 * once. When the app is inactive it only sleeps 1 ms, and a failed lock returns 0 with no flip
 * while the next call succeeds. open_display sets the mark, so calls_since_mark reports only what
 * present_frame did.
 */
#include "display/present.h"

#include <array>

#include "display_fakes.h"

namespace {

using Calls = std::vector<std::string>;

Pixel frame[frame_pixels];

// A frame whose every pixel differs, with a non-zero top byte that only the
// 32-bit copy keeps.
void fill_frame() {
    for (int32_t y = 0; y < frame_height; ++y) {
        for (int32_t x = 0; x < frame_width; ++x) {
            frame[y * frame_width + x] = 0x5A000000u | (static_cast<uint32_t>(x * 0x10405) ^
                                                        static_cast<uint32_t>(y * 0x3070B));
        }
    }
}

// The destination bytes of one Pixel in each layout, from its closed formula.
struct Layout {
    const char* name;
    // 0 refusals leave the 32-bit layout, 1 leaves 24-bit, and 2 leave 16-bit 565.
    uint32_t refused_depths_count;  // how many of 32, 24 refused to reach the depth
    int32_t bytes;
    std::array<uint8_t, 4> (*encode)(Pixel p);
};

std::array<uint8_t, 4> xrgb32(Pixel p) {
    return {uint8_t(p), uint8_t(p >> 8), uint8_t(p >> 16), uint8_t(p >> 24)};
}
// The fourth entry is never compared, because only the first three bytes are checked for this
// layout.
std::array<uint8_t, 4> rgb24(Pixel p) { return {uint8_t(p), uint8_t(p >> 8), uint8_t(p >> 16), 0}; }
std::array<uint8_t, 4> rgb565(Pixel p) {
    const uint32_t r = (p >> 16) & 0xFF, g = (p >> 8) & 0xFF, b = p & 0xFF;
    // For example, r 0xFF, g 0x80, b 0x08 gives 0x1F<<11 | 0x20<<5 | 0x01 = 0xFC01, which is the
    // bytes 0x01, 0xFC.
    const uint32_t v = (r >> 3) << 11 | (g >> 2) << 5 | b >> 3;
    return {uint8_t(v), uint8_t(v >> 8), 0, 0};
}

const Layout layouts[] = {
    {"xrgb32", 0, 4, xrgb32}, {"rgb24", 1, 3, rgb24}, {"rgb565", 2, 2, rgb565}};

class PresentFrame : public DisplayFakes {
protected:
    void open_display(uint32_t refused_depths, int32_t pitch_padding) {
        const uint32_t depths[] = {32, 24};
        // Refuses the first refused_depths entries of {32, 24}, in that order.
        display->refused_depths.assign(depths, depths + refused_depths);
        display->pitch_padding = pitch_padding;
        ASSERT_EQ(display_open("Quorvel 2002 invitation", 640, 480), 1);
        // Set after opening, so present_frame takes the shown path instead of the inactive sleep.
        app_active = 1;
        set_mark();
    }
    Calls shown_calls() const {
        return {"Restore", "Lock back 0x1 size " + description_size(), "Unlock surface",
                "Flip primary next 0x1"};
    }
};

TEST_F(PresentFrame, ConvertsEveryRowAndLeavesTheGapBetweenRows) {
    fill_frame();
    for (const Layout& layout : layouts) {
        for (const int32_t padding : {0, 13}) {
            SCOPED_TRACE(std::string(layout.name) + " padding " + std::to_string(padding));
            // SetUp and TearDown are called by hand, so each layout and padding pair starts from
            // fresh fakes.
            SetUp();
            open_display(layout.refused_depths_count, padding);
            EXPECT_EQ(present_frame(frame), 1);
            EXPECT_EQ(calls_since_mark(), shown_calls());
            // On the shown path the only sleep is one of 0 ms.
            EXPECT_EQ(process->sleeps, std::vector<uint32_t>{0});
            EXPECT_EQ(display->flips, 1);
            EXPECT_EQ(display->locked, 0);

            const int32_t pitch = display->pitch;
            // For example, rgb24 with padding 13 gives 640 * 3 + 13 = 1933 bytes per row.
            ASSERT_EQ(pitch, 640 * layout.bytes + padding);
            int32_t wrong = 0;
            for (int32_t y = 0; y < frame_height; ++y) {
                const uint8_t* row = display->back_memory.data() + static_cast<size_t>(y) * pitch;
                for (int32_t x = 0; x < frame_width; ++x) {
                    const auto expected = layout.encode(frame[y * frame_width + x]);
                    for (int32_t i = 0; i < layout.bytes; ++i) {
                        wrong += row[x * layout.bytes + i] != expected[static_cast<size_t>(i)];
                    }
                }
                // The padding after each row must keep the 0xCD the fake's buffer starts with, so
                // the copy writes exactly 640 * bytes per row.
                for (int32_t i = 640 * layout.bytes; i < pitch; ++i) wrong += row[i] != 0xCD;
            }
            EXPECT_EQ(wrong, 0);
            TearDown();
        }
    }
}

TEST_F(PresentFrame, InactiveSleepsOneMillisecondAndTouchesNothing) {
    fill_frame();
    open_display(0, 0);
    // Cleared after open_display, which had set it to 1.
    app_active = 0;
    EXPECT_EQ(present_frame(frame), 1);
    EXPECT_EQ(calls_since_mark(), Calls{});
    EXPECT_EQ(process->sleeps, std::vector<uint32_t>{1});
    EXPECT_EQ(display->flips, 0);
    // ASSERT ends the test at the first byte that changed.
    for (const uint8_t byte : display->back_memory) ASSERT_EQ(byte, 0xCD);
}

TEST_F(PresentFrame, LockFailureGivesZeroWithoutFlipAndTheNextCallTriesAgain) {
    fill_frame();
    open_display(0, 0);
    // Only the next lock fails, so Restore and Lock are recorded, but no Unlock or Flip.
    display->failing_locks = 1;
    EXPECT_EQ(present_frame(frame), 0);
    EXPECT_EQ(calls_since_mark(), (Calls{"Restore", "Lock back 0x1 size " + description_size()}));
    EXPECT_TRUE(process->sleeps.empty());
    EXPECT_EQ(display->flips, 0);
    for (const uint8_t byte : display->back_memory) ASSERT_EQ(byte, 0xCD);

    EXPECT_EQ(present_frame(frame), 1);
    EXPECT_EQ(calls_since_mark(), shown_calls());
    EXPECT_EQ(display->flips, 1);
}

}  // namespace
