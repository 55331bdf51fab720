// The seven scene handlers on the real layers: what each sets when its event
// starts, what carries over, and the fades they drive.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <vector>

#include "effects/backdrop.h"
#include "effects/clouds.h"
#include "effects/scenes.h"
#include "effects/sphere.h"
#include "raster/font.h"
#include "raster/span.h"
#include "runtime/frame_buffer.h"
#include "runtime/intro.h"
#include "runtime/timeline.h"

namespace {

struct Scenes : ::testing::Test {
    static void SetUpTestSuite() {
        static bool prepared = false;
        if (prepared) return;
        prepare_picture();
        build_sphere(4.0f);
        load_font_atlas();
        prepare_clouds();
        prepared = true;
    }
    void SetUp() override {
        reset_scene_state();
        sphere_motion = SphereMotion{};
        cloud_scroll_a = 0;
        cloud_scroll_b = 0;
        quit_requested = 0;
        scene_started = 1;
    }
    void TearDown() override { quit_requested = 0; }

    // The frame as fill + picture blend at the given weight.
    static std::vector<Pixel> picture_frame(int32_t weight) {
        std::vector<Pixel> f(frame_pixels, backdrop_colour);
        if (weight) span_blend(f.data(), background_picture, frame_pixels, weight);
        return f;
    }
    static bool frame_equals(const std::vector<Pixel>& f) {
        return std::equal(f.begin(), f.end(), frame_buffer);
    }
};

TEST_F(Scenes, EveryHandlerButTheEndClearsSceneStarted) {
    const SceneHandler handlers[] = {scene_picture, scene_clouds,      scene_sphere_intro,
                                     scene_page,    scene_sphere_logo, scene_logo_fade};
    for (const SceneHandler handler : handlers) {
        for (const int32_t started : {-1, 1}) {
            scene_started = started;
            handler(0, 0x13, 4, 0);
            EXPECT_EQ(scene_started, 0);
        }
    }
    scene_started = 1;
    std::fill_n(frame_buffer, frame_pixels, Pixel{0x12345678});
    scene_end(27, 0, 23, 63);
    EXPECT_EQ(scene_started, 1);
    EXPECT_EQ(quit_requested, 1);
    EXPECT_TRUE(
        std::all_of(frame_buffer, frame_buffer + frame_pixels, [](Pixel p) { return p == 0; }));
}

TEST_F(Scenes, PictureWithoutFadeAtProgramStartIsPureBackdrop) {
    scene_started = -1;
    scene_picture(0, 0x00, 0, 0);
    EXPECT_TRUE(std::all_of(frame_buffer, frame_buffer + frame_pixels,
                            [](Pixel p) { return p == backdrop_colour; }));
    EXPECT_EQ(picture_weight, 0);
}

TEST_F(Scenes, PictureFadesInAndOut) {
    struct Fade {
        int32_t flags;
        int32_t start_weight;  // what the weight held before the event: reset anyway
        std::vector<int32_t> drawn;
    };
    std::vector<int32_t> in, out;
    for (int32_t w = 0; w <= 252; w += 4) in.push_back(w);
    in.insert(in.end(), {255, 255});
    for (int32_t w = 255; w >= 0; w -= 3) out.push_back(w);
    out.insert(out.end(), {0, 0});
    for (const Fade& fade : {Fade{0x01, 77, in}, Fade{0x02, 12, out}}) {
        picture_weight = fade.start_weight;
        scene_started = 1;
        for (size_t n = 0; n < fade.drawn.size(); ++n) {
            scene_picture(1, fade.flags, 0, 2);
            // The frame shows the weight; after the call it has moved on.
            if (n % 16 == 0 || n + 3 >= fade.drawn.size()) {
                ASSERT_TRUE(frame_equals(picture_frame(fade.drawn[n]))) << "call " << n;
            }
            const int32_t next = n + 1 < fade.drawn.size() ? fade.drawn[n + 1] : fade.drawn[n];
            ASSERT_EQ(picture_weight, next) << "flags " << fade.flags << " call " << n;
        }
    }
}

TEST_F(Scenes, CloudsCarryThePictureFadeAndRaiseTheirOwn) {
    picture_weight = 111;
    for (int32_t n = 1; n <= 46; ++n) {
        const int32_t drawn_picture = picture_weight;
        EXPECT_EQ(drawn_picture, std::max(0, 111 - 3 * (n - 1))) << "call " << n;
        scene_clouds(3, 0, 1, 44);
        const int32_t counter_drawn = std::min(6 * (n - 1), 255);
        EXPECT_EQ(scene_counter, std::min(counter_drawn + 6, 255)) << "call " << n;
        if (n == 1) {
            // Weight 0: band and dividers as fill and picture left them.
            EXPECT_TRUE(frame_equals(picture_frame(111)));
            EXPECT_EQ(cloud_scroll_a, 2);
            EXPECT_EQ(cloud_scroll_b, 241);
        }
        if (n == 38) {
            EXPECT_EQ(frame_buffer[0], backdrop_colour);  // the picture is gone
        }
    }
    EXPECT_EQ(picture_weight, 0);
    EXPECT_EQ(scene_counter, 255);
}

// The band drawn by scene_clouds against a per-pixel reference with a modulo
// for the ring wrap, on offsets that split rows.
TEST_F(Scenes, CloudBandMatchesPerPixelReference) {
    scene_clouds(3, 0, 1, 44);  // starts the event
    struct Offsets {
        int32_t a, b, counter;
    };
    for (const Offsets o : {Offsets{1279, 641, 200}, Offsets{640, 1274, 255}, Offsets{641, 0, 6}}) {
        cloud_scroll_a = o.a;
        cloud_scroll_b = o.b;
        scene_counter = o.counter;
        picture_weight = 0;
        std::vector<Pixel> ref(frame_pixels, backdrop_colour);
        span_blend(&ref[111 * 640], black_row, 640, o.counter);
        span_blend(&ref[368 * 640], black_row, 640, o.counter);
        for (int32_t k = 0; k < 256; ++k) {
            for (int32_t x = 0; x < 640; ++x) {
                span_blend(&ref[(112 + k) * 640 + x], &bright_clouds[k * 1280 + (x + o.a) % 1280],
                           1, o.counter);
                span_add_weighted(&ref[(112 + k) * 640 + x],
                                  &dark_clouds[k * 1280 + (x + o.b) % 1280], 1, o.counter);
            }
        }
        scene_clouds(3, 0, 1, 50);
        EXPECT_TRUE(frame_equals(ref)) << "offsets " << o.a << "," << o.b;
        EXPECT_EQ(cloud_scroll_a, o.a + 2 >= 1280 ? 0 : o.a + 2);
        EXPECT_EQ(cloud_scroll_b, o.b + 7 >= 1280 ? 0 : o.b + 7);
    }
}

TEST_F(Scenes, SphereIntroSetsTheMotionAndShakesOnBeats) {
    scene_sphere_intro(4, 0, 2, 4);
    EXPECT_EQ(scene_started, 0);
    const SphereMotion& m = sphere_motion;
    EXPECT_EQ(m.object_rotation.x, 0.0f);
    EXPECT_EQ(m.object_rotation.y, static_cast<float>(0.011));
    EXPECT_EQ(m.object_rotation.z, 0.02f);
    EXPECT_EQ(m.eye_position.x, static_cast<float>(10.3f - (10.3f - 8.3) * 0.5));
    EXPECT_EQ(m.eye_position.y, 0.15f);
    EXPECT_EQ(m.eye_position.z, 1.9f);
    EXPECT_EQ(m.view_rotation.x, 0.3f);
    EXPECT_EQ(m.view_rotation.y, 0.21f);
    EXPECT_EQ(m.view_rotation.z, 0.0f);
    EXPECT_EQ(m.wobble_phase, static_cast<float>(0.09));
    EXPECT_EQ(m.wobble_amplitude, 0.1f);
    EXPECT_EQ(beat_row, 4);
    EXPECT_EQ(shake_level, 7);
    // Three frames on the same beat row start one shake only.
    scene_sphere_intro(4, 0, 2, 4);
    scene_sphere_intro(4, 0, 2, 4);
    EXPECT_EQ(shake_level, 5);
    // The eye reaches 8.3 after 22 calls and stays.
    for (int i = 3; i <= 22; ++i) scene_sphere_intro(4, 0, 2, 6);
    EXPECT_EQ(m.eye_position.x, 8.3f);
}

TEST_F(Scenes, PageClockResetsUnlessKeptAndShakeOnlyWithItsFlag) {
    scene_sphere_intro(4, 0, 2, 0);
    scene_counter = 40;
    scene_started = 1;
    scene_page(5, 0x13, 4, 0);
    EXPECT_EQ(scene_counter, 1);
    scene_page(5, 0x13, 4, 1);
    EXPECT_EQ(scene_counter, 2);

    // Fading out without the shake: the countdown is left alone.
    scene_page(5, 0x13, 4, 4);  // a beat: shake 8 -> 7
    scene_started = 1;
    const int32_t level = shake_level;
    const int32_t row = beat_row;
    for (int i = 0; i < 5; ++i) scene_page(10, 0x40, 11, 36 + i);
    EXPECT_EQ(shake_level, level);
    EXPECT_EQ(beat_row, row);
    EXPECT_EQ(scene_counter, 5);

    // 0x46: the clock runs on, the countdown resumes (row 53: no new beat).
    scene_started = 1;
    scene_page(13, 0x46, 11, 53);
    EXPECT_EQ(scene_counter, 6);
    EXPECT_EQ(shake_level, level - 1);
}

TEST_F(Scenes, PageIsTheSameAsSphereThenText) {
    // The handler's frame equals backdrop, sphere and text drawn in that order.
    scene_sphere_intro(4, 0, 2, 0);
    const SphereMotion motion = sphere_motion;
    const int32_t a = cloud_scroll_a, b = cloud_scroll_b;
    scene_started = 1;
    scene_page(7, 0x21, 6, 1);
    scene_page(7, 0x21, 6, 1);
    std::vector<Pixel> drawn(frame_buffer, frame_buffer + frame_pixels);

    sphere_motion = motion;
    cloud_scroll_a = a;
    cloud_scroll_b = b;
    for (int32_t counter = 0; counter < 2; ++counter) {
        draw_backdrop(frame_buffer, backdrop_colour);
        project_sphere();
        draw_sphere_edges(frame_buffer, 0, 0);
        advance_sphere_motion();
        draw_text_in(frame_buffer, text_pages[2].text, 156, 368 - 24 * text_pages[2].line_offset,
                     counter);
    }
    EXPECT_TRUE(std::equal(drawn.begin(), drawn.end(), frame_buffer));
}

TEST_F(Scenes, PageNumberPastTheTableDrawsNoText) {
    // Page 9 does not exist: the frame is the page-0 frame (sphere, no text).
    scene_sphere_intro(4, 0, 2, 0);
    const SphereMotion motion = sphere_motion;
    const int32_t a = cloud_scroll_a, b = cloud_scroll_b;
    scene_started = 1;
    scene_page(5, 0x01, 4, 0);
    std::vector<Pixel> empty_page(frame_buffer, frame_buffer + frame_pixels);
    sphere_motion = motion;
    cloud_scroll_a = a;
    cloud_scroll_b = b;
    scene_started = 1;
    scene_page(5, 0x91, 4, 0);
    EXPECT_TRUE(frame_equals(empty_page));
    EXPECT_EQ(scene_counter, 1);
}

TEST_F(Scenes, SphereLogoOvershootsOnceAndRaisesTheLogo) {
    sphere_motion.eye_position.x = 8.3f;
    scene_counter = 99;
    const double seen[] = {8.3,      8.35,      8.425,     8.5375,    8.70625, 8.959375, 9.339063,
                           9.908594, 10.762891, 12.044336, 13.966504, 12.3,    12.3};
    for (int32_t n = 0; n < 13; ++n) {
        // The value the frame is drawn with is the one before the call's easing.
        EXPECT_NEAR(sphere_motion.eye_position.x, seen[n], 2e-6) << "call " << n;
        scene_sphere_logo(23, 0x01, 19, 60);
        EXPECT_EQ(scene_counter, std::min(n + 1, 127));
    }
    EXPECT_EQ(sphere_motion.eye_position.x, 12.3f);
    for (int32_t n = 0; n < 200; ++n) scene_sphere_logo(23, 0x01, 20, 0);
    EXPECT_EQ(scene_counter, 127);
    // Without bit 0 the logo weight is left alone.
    scene_sphere_logo(22, 0x00, 19, 56);
    EXPECT_EQ(scene_counter, 127);
}

TEST_F(Scenes, SphereMovedOutLeavesNoPixel) {
    // Eye at 12.3, after the logo event has run a while: the frame is the
    // backdrop and the logo, exactly as if all edges had been drawn.
    scene_sphere_intro(4, 0, 2, 0);
    for (int i = 0; i < 300; ++i) advance_sphere_motion();
    sphere_motion.eye_position.x = 12.3f;
    const SphereMotion motion = sphere_motion;
    cloud_scroll_a = 500;
    cloud_scroll_b = 900;
    scene_started = 0;
    scene_counter = 50;
    scene_sphere_logo(23, 0x01, 20, 0);

    std::vector<Pixel> drawn(frame_pixels), bare(frame_pixels);
    for (std::vector<Pixel>* ref : {&drawn, &bare}) {
        sphere_motion = motion;
        cloud_scroll_a = 500;
        cloud_scroll_b = 900;
        draw_backdrop(ref->data(), backdrop_colour);
        project_sphere();
        if (ref == &drawn) draw_sphere_edges(ref->data(), 0, 0);
        draw_logo(ref->data() + 210 * 640 + 125, 50);
    }
    EXPECT_TRUE(frame_equals(drawn));
    EXPECT_TRUE(frame_equals(bare));
}

TEST_F(Scenes, LogoFadeEventsHoldFallAndDarken) {
    scene_counter = 5;
    shake_level = 3;
    cloud_scroll_a = 100;
    cloud_scroll_b = 200;
    scene_logo_fade(24, 0x0A, 22, 0);
    EXPECT_EQ(scene_counter, 127);
    EXPECT_EQ(shake_level, 0);
    // Bit 0 clear darkens by 0: the frame is backdrop and logo only.
    std::vector<Pixel> ref(frame_pixels);
    cloud_scroll_a = 100;
    cloud_scroll_b = 200;
    draw_backdrop(ref.data(), backdrop_colour);
    draw_logo(ref.data() + 210 * 640 + 125, 127);
    EXPECT_TRUE(frame_equals(ref));

    scene_started = 1;
    scene_logo_fade(25, 0x04, 22, 8);
    EXPECT_EQ(scene_counter, 126);  // carried over and falling
    scene_started = 1;
    scene_logo_fade(26, 0x05, 22, 32);
    EXPECT_EQ(scene_counter, 125);
    EXPECT_EQ(shake_level, 1);
    for (int i = 0; i < 300; ++i) scene_logo_fade(26, 0x05, 22, 40);
    EXPECT_EQ(scene_counter, 0);
    EXPECT_EQ(shake_level, 255);
    EXPECT_TRUE(
        std::all_of(frame_buffer, frame_buffer + frame_pixels, [](Pixel p) { return p == 0; }));
}

}  // namespace

// The text clock near and past 2^31 frames: it stops at the largest count
// instead of wrapping negative, and the page stays fully typed in (or fully
// faded out) as it was at any large count.
TEST_F(Scenes, PageClockStopsAtItsLargestCountWithThePageAsItWas) {
    struct Case {
        int32_t flags;  // page 3, typed in or faded out
    };
    for (const Case c : {Case{0x31}, Case{0x30}}) {
        scene_sphere_intro(4, 0, 2, 0);
        const SphereMotion motion = sphere_motion;
        scene_started = 1;
        scene_page(9, c.flags, 8, 0);  // starts the event, clock 0 -> 1
        scene_counter = 1000;          // long after the page finished
        cloud_scroll_a = 0;
        cloud_scroll_b = 0;
        sphere_motion = motion;
        scene_page(9, c.flags, 8, 1);
        const std::vector<Pixel> settled(frame_buffer, frame_buffer + frame_pixels);
        EXPECT_EQ(scene_counter, 1001);

        for (const int32_t start : {INT32_MAX - 2, INT32_MAX}) {
            scene_counter = start;
            for (int32_t frame = 0; frame < 4; ++frame) {
                cloud_scroll_a = 0;
                cloud_scroll_b = 0;
                sphere_motion = motion;
                scene_page(9, c.flags, 8, 1);
                EXPECT_TRUE(frame_equals(settled))
                    << "flags " << c.flags << " from " << start << " frame " << frame;
                EXPECT_GT(scene_counter, 0);
            }
            EXPECT_EQ(scene_counter, INT32_MAX);
        }
    }
}

// Scroll offsets outside the ring (left there by anything) are read modulo
// its width: the band is the one of the wrapped offset and the offsets step
// on from there, with no copy past the ring.
TEST_F(Scenes, CloudOffsetsOutsideTheRingAreWrapped) {
    scene_clouds(3, 0, 1, 44);
    struct Offsets {
        int32_t a, b;
    };
    for (const Offsets o : {Offsets{1280, 2000}, Offsets{-1, -1279}, Offsets{INT32_MAX, INT32_MIN},
                            Offsets{1280 * 1000 + 641, -640}}) {
        const int32_t wrapped_a = ring_offset(o.a), wrapped_b = ring_offset(o.b);
        ASSERT_GE(wrapped_a, 0);
        ASSERT_LT(wrapped_a, cloud_width);
        ASSERT_GE(wrapped_b, 0);
        ASSERT_LT(wrapped_b, cloud_width);
        EXPECT_EQ(((static_cast<int64_t>(o.a) - wrapped_a) % cloud_width), 0);
        EXPECT_EQ(((static_cast<int64_t>(o.b) - wrapped_b) % cloud_width), 0);

        scene_counter = 120;
        picture_weight = 0;
        cloud_scroll_a = wrapped_a;
        cloud_scroll_b = wrapped_b;
        scene_clouds(3, 0, 1, 50);
        const std::vector<Pixel> expected(frame_buffer, frame_buffer + frame_pixels);
        const int32_t next_a = cloud_scroll_a, next_b = cloud_scroll_b;

        scene_counter = 120;
        cloud_scroll_a = o.a;
        cloud_scroll_b = o.b;
        scene_clouds(3, 0, 1, 50);
        EXPECT_TRUE(frame_equals(expected)) << "scene_clouds " << o.a << "," << o.b;
        EXPECT_EQ(cloud_scroll_a, next_a);
        EXPECT_EQ(cloud_scroll_b, next_b);

        cloud_scroll_a = wrapped_a;
        cloud_scroll_b = wrapped_b;
        draw_backdrop(frame_buffer, backdrop_colour);
        const std::vector<Pixel> backdrop(frame_buffer, frame_buffer + frame_pixels);
        cloud_scroll_a = o.a;
        cloud_scroll_b = o.b;
        draw_backdrop(frame_buffer, backdrop_colour);
        EXPECT_TRUE(frame_equals(backdrop)) << "draw_backdrop " << o.a << "," << o.b;
        EXPECT_EQ(cloud_scroll_a, next_a);
        EXPECT_EQ(cloud_scroll_b, next_b);
    }
}
