/*
 * Checks prepare_picture, which reads the grey resource "#112" of type RAW and builds the opaque
 * background picture and the logo layer from its bytes. The fixture swaps in a one-entry resource
 * table holding a generated picture. TearDown restores the previous table and the real process,
 * and rebuilds the layers if the real picture is long enough. The first test compares every pixel
 * against closed blending formulas. The second checks that a missing, short or empty picture ends
 * the program through the recording process before any layer is written.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "effects/backdrop.h"
#include "platform/fakes/recording_process.h"
#include "platform/resources.h"

namespace {

// A generated picture: a ramp through every byte value, with the four
// published examples at known places in the title area and in the logo strip.
struct Example {
    // Frame position of one known byte, with the background and logo pixels the blend formulas
    // give for it.
    int32_t x, y;
    uint8_t grey;
    Pixel background, logo;
};
const Example examples[] = {
    {10, 20, 0, 0xFF414C51, 0x00000000},     {11, 20, 64, 0xFF71797D, 0x3F404040},
    {12, 20, 128, 0xFFA0A6A8, 0x7F808080},   {13, 20, 255, 0xFFFEFEFE, 0xFEFEFEFE},
    {0, 422, 0, 0xFF414C51, 0x00000000},     {100, 440, 64, 0xFF71797D, 0x3F404040},
    {200, 460, 128, 0xFFA0A6A8, 0x7F808080}, {369, 479, 255, 0xFFFEFEFE, 0xFEFEFEFE},
};

std::vector<uint8_t> make_picture(size_t size) {
    std::vector<uint8_t> grey(size);
    // The ramp wraps through all 256 byte values, so every weight from 0 to 255 is exercised.
    for (size_t i = 0; i < size; ++i) grey[i] = static_cast<uint8_t>(i * 7 + i / 640);
    for (const Example& e : examples) {
        // Examples past the end of a short picture are skipped, so the same helper serves the
        // one-byte-short case.
        const size_t i = static_cast<size_t>(e.y) * frame_width + e.x;
        if (i < size) grey[i] = e.grey;
    }
    return grey;
}

// Installs a resource table holding the given picture (or none) and puts the
// previous table back afterwards.
class Picture : public ::testing::Test {
protected:
    // Remembers whichever table was installed so that TearDown can put it back.
    void SetUp() override { saved = installed_resource_table(); }
    // restore_real_process undoes any recording process a test left installed.
    void TearDown() override {
        install_resource_table(saved.table, saved.count);
        restore_real_process();
        // Later tests of this program see the layers of the real picture again.
        if (find_resource("#112", "RAW").size >= static_cast<size_t>(frame_pixels))
            prepare_picture();
    }

    // The entry holds bytes.data(), not a copy, so the vector must outlive the test's use of the
    // table.
    void install_picture(const std::vector<uint8_t>& bytes) {
        table[0] = EmbeddedResource{"#112", "RAW", bytes.data(), bytes.size()};
        install_resource_table(table, 1);
    }
    // A resource named "#103" only, so a lookup of "#112" finds nothing.
    void install_without_picture() {
        table[0] = EmbeddedResource{"#103", "RAW", other, sizeof other};
        install_resource_table(table, 1);
    }

    ResourceTable saved{};
    EmbeddedResource table[1]{};
    const uint8_t other[4] = {1, 2, 3, 4};
};

// Moves channel c toward 255 by w/256 of the distance, rounded. For c = 0x41 and w = 255: 65 +
// ((190 * 255 + 128) >> 8) = 65 + 189 = 254, the 0xFE of the white example.
uint32_t blend_toward_white(uint32_t c, uint32_t w) { return c + (((255 - c) * w + 128) >> 8); }

}  // namespace

TEST_F(Picture, LayersFollowThePictureBytes) {
    const std::vector<uint8_t> grey = make_picture(frame_pixels);
    install_picture(grey);
    // Filled with junk so that the final check proves prepare_picture zeroes black_row.
    for (Pixel& p : black_row) p = 0x12345678;
    prepare_picture();

    for (const Example& e : examples) {
        EXPECT_EQ(background_picture[e.y * frame_width + e.x], e.background)
            << "byte " << int(e.grey);
        // Logo rows start at frame row 422 and take only the first logo_width columns of each row.
        if (e.y >= 422 && e.x < logo_width) {
            EXPECT_EQ(logo_layer[(e.y - 422) * logo_width + e.x], e.logo) << "byte " << int(e.grey);
        }
    }

    // Every pixel, against the closed formulas of blending toward white.
    for (int32_t i = 0; i < frame_pixels; ++i) {
        const uint32_t w = grey[i];
        const Pixel expected = 0xFF000000u | blend_toward_white(0x41, w) << 16 |
                               blend_toward_white(0x4C, w) << 8 | blend_toward_white(0x51, w);
        ASSERT_EQ(background_picture[i], expected) << i;
    }
    for (int32_t r = 0; r < logo_height; ++r) {
        for (int32_t c = 0; c < logo_width; ++c) {
            const uint32_t w = grey[(422 + r) * frame_width + c];
            // Colour rounds to nearest, while alpha rounds down. w = 64 gives colour 16448 >> 8 =
            // 64 and alpha 16320 >> 8 = 63, the 0x3F404040 example.
            const uint32_t colour = (255 * w + 128) >> 8;
            const Pixel expected = ((255 * w) >> 8) << 24 | colour << 16 | colour << 8 | colour;
            ASSERT_EQ(logo_layer[r * logo_width + c], expected) << r << "," << c;
        }
    }
    for (const Pixel p : black_row) ASSERT_EQ(p, 0u);
}

TEST_F(Picture, MissingOrShortPictureCannotBeLocked) {
    const std::vector<uint8_t> short_picture = make_picture(frame_pixels - 1);
    const std::vector<uint8_t> empty_picture;
    // Variant 0 has no "#112" at all, variant 1 is one byte short of frame_pixels, and variant 2
    // is empty.
    for (int variant = 0; variant < 3; ++variant) {
        if (variant == 0) install_without_picture();
        if (variant == 1) install_picture(short_picture);
        if (variant == 2) install_picture(empty_picture);
        for (Pixel& p : logo_layer) p = 0x12345678;
        RecordingProcess& record = install_recording_process();

        // The recording process records the message and exit code 0, then throws ProcessExited
        // instead of ending the program.
        EXPECT_THROW(prepare_picture(), ProcessExited) << "variant " << variant;
        EXPECT_EQ(record.messages, std::vector<std::string>{"Error: cannot lock resources!"});
        EXPECT_EQ(record.exits, std::vector<int>{0});
        // Nothing was built from the bytes that are there.
        for (const Pixel p : logo_layer) ASSERT_EQ(p, 0x12345678u);
        // Each variant installs a fresh recording process, so the real one is put back before the
        // next variant.
        restore_real_process();
    }
}
