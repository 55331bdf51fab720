// The small steps the scenes share: the beat shake, the sphere's spin and
// wobble, and the two eye easings.
#include <gtest/gtest.h>

#include <cmath>

#include "effects/scenes.h"
#include "effects/sphere.h"

namespace {

TEST(BeatShake, OffsetsOfOneShake) {
    reset_scene_state();
    struct Step {
        int32_t dx, dy;
    };
    // Ten frames all on beat row 4: the first starts the shake, the rest count it down.
    const Step steps[] = {{4, 8},   {-3, -7}, {-3, 6}, {2, -5}, {2, 4},
                          {-1, -3}, {-1, 2},  {0, -1}, {0, 0},  {0, 0}};
    for (const Step& s : steps) {
        const ShakeOffset o = beat_shake(4);
        EXPECT_EQ(o.dx, s.dx);
        EXPECT_EQ(o.dy, s.dy);
    }
    EXPECT_EQ(shake_level, 0);
    EXPECT_EQ(beat_row, 4);
}

TEST(BeatShake, StartsOnEveryBeatRowOnlyOnce) {
    for (int32_t row = 0; row < 64; ++row) {
        reset_scene_state();
        beat_row = -1;
        const ShakeOffset first = beat_shake(row);
        const bool beat = row % 8 == 4;
        EXPECT_EQ(first.dy, beat ? 8 : 0) << "row " << row;
        EXPECT_EQ(beat_row, beat ? row : -1) << "row " << row;
        // The same row seen again does not start a new shake.
        beat_shake(row);
        EXPECT_EQ(beat_shake(row).dy, beat ? 6 : 0) << "row " << row;
    }
}

TEST(BeatShake, NoShakeWhenBeatRowAlreadyHoldsTheRow) {
    reset_scene_state();
    beat_row = 12;  // row 12 of an earlier pattern, no beat seen since
    EXPECT_EQ(beat_shake(12).dy, 0);
    EXPECT_EQ(shake_level, 0);
    EXPECT_EQ(beat_shake(20).dy, 8);  // the next beat row does shake
    EXPECT_EQ(beat_row, 20);
}

TEST(SphereMotion, EachStepIsTakenInDoubleAndStoredAsFloat) {
    sphere_motion = SphereMotion{};
    float y = 0.0f;
    float phase = 0.0f;
    for (int i = 0; i < 2000; ++i) {
        advance_sphere_motion();
        y = static_cast<float>(static_cast<double>(y) + 0.011);
        phase = static_cast<float>(static_cast<double>(phase) + 0.09);
        ASSERT_EQ(sphere_motion.object_rotation.y, y) << "step " << i;
        ASSERT_EQ(sphere_motion.wobble_phase, phase) << "step " << i;
    }
    EXPECT_EQ(sphere_motion.object_rotation.x, 0.0f);
    EXPECT_EQ(sphere_motion.eye_position.x, 0.0f);
}

TEST(SphereMotion, StoredValuesWhereAFloatSumWouldRoundTheOtherWay) {
    // Adding 0.011f or 0.09f in float would land on a neighbouring float:
    // both sums of the first case, the phase of the second.
    struct Case {
        float before, spin_after, phase_after;
    };
    const Case cases[] = {
        {0x1.0007cap-7f, 0x1.343d3ep-6f, 0x1.90a4d0p-4f},
        {0x1.0007bep-7f, 0x1.343d38p-6f, 0x1.90a4cep-4f},
    };
    for (const Case& c : cases) {
        sphere_motion = SphereMotion{};
        sphere_motion.object_rotation.y = c.before;
        sphere_motion.wobble_phase = c.before;
        advance_sphere_motion();
        EXPECT_EQ(sphere_motion.object_rotation.y, c.spin_after) << c.before;
        EXPECT_EQ(sphere_motion.wobble_phase, c.phase_after) << c.before;
    }
}

TEST(EyeEasing, InwardReachesTheFloatNearest8_3AfterTwentyTwoCalls) {
    sphere_motion = SphereMotion{};
    sphere_motion.eye_position.x = 10.3f;
    const double first[] = {9.3, 8.8, 8.55, 8.425};
    for (int call = 1; call <= 22; ++call) {
        ASSERT_NE(sphere_motion.eye_position.x, 8.3f) << "before call " << call;
        ease_eye_in();
        if (call <= 4) {
            EXPECT_NEAR(sphere_motion.eye_position.x, first[call - 1], 1e-6) << "call " << call;
        }
    }
    EXPECT_EQ(sphere_motion.eye_position.x, 8.3f);
    EXPECT_GT(static_cast<double>(8.3f), 8.3);
    ease_eye_in();
    EXPECT_EQ(sphere_motion.eye_position.x, 8.3f);  // halving gives it back
    sphere_motion.eye_position.x = 2.0f;
    ease_eye_in();
    EXPECT_EQ(sphere_motion.eye_position.x, 8.3f);  // from below: set at once
}

TEST(EyeEasing, OutwardOvershootsOnceThenClampsTo12_3) {
    sphere_motion = SphereMotion{};
    sphere_motion.eye_position.x = 8.3f;
    const double sequence[] = {8.35,     8.425,    8.5375,    8.70625,   8.959375,
                               9.339063, 9.908594, 10.762891, 12.044336, 13.966504};
    for (const double expected : sequence) {
        ease_eye_out();
        EXPECT_NEAR(sphere_motion.eye_position.x, expected, 2e-6);
    }
    ease_eye_out();
    EXPECT_EQ(sphere_motion.eye_position.x, 12.3f);
    ease_eye_out();
    EXPECT_EQ(sphere_motion.eye_position.x, 12.3f);
}

}  // namespace
