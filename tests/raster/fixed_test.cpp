// 16.16 fixed-point operations against their defining formulas.
#include <gtest/gtest.h>

#include <cstdint>

#include "raster/fixed.h"

namespace {

// The cases pin fixed_mul to the product's bits 16..47, so it must multiply in at least 48 bits.
// For example, 0x7FFFFFFF² = 0x3FFFFFFF00000001; shifted right 16 and cut to 32 bits that gives
// 0xFFFF0000. A negative product floors, so -0.5·(1/65536) becomes -1, not 0.
TEST(Fixed, MultiplyKeepsBits16To47OfTheProduct) {
    struct Case {
        Fixed a, b, expected;
    };
    const Case cases[] = {
        {0x00010000, 0x00010000, 0x00010000},  // 1 · 1
        {0x00008000, 0x00030000, 0x00018000},  // 0.5 · 3
        {-0x00008000, 0x00000001, -1},         // the shift floors: −0.5/65536 → −1
        {0x7FFFFFFF, 0x7FFFFFFF, static_cast<Fixed>(0xFFFF0000u)},  // truncated to 32 bits
        {static_cast<Fixed>(0x80000000u), 0x00010000, static_cast<Fixed>(0x80000000u)},
        {0x00000000, 0x12345678, 0},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(fixed_mul(c.a, c.b), c.expected) << std::hex << c.a << " * " << c.b;
    }
}

// The quotient is a·65536/b cut toward zero, e.g. 1.625/4.5 ≈ 0.36111·65536 ≈ 23665.8, which gives
// 23665. Either sign of operand gives the same magnitude. A zero divisor yields 0.
TEST(Fixed, DivideTruncatesTowardZero) {
    struct Case {
        Fixed a, b, expected;
    };
    const Case cases[] = {
        {0x00050000, 0x000A0000, 0x8000},                     // 5 / 10
        {static_cast<Fixed>(0x0001A000), 0x00048000, 23665},  // 1.625 / 4.5, truncated
        {-0x00010000, 0x00030000, -21845},                    // −1/3 toward zero, not −21846
        {0x00010000, -0x00030000, -21845},
        {0x00030000, 0x00030000, 0x00010000},
        {0x00010000, 0, 0},  // zero divisor: 0, no trap
    };
    for (const Case& c : cases) {
        EXPECT_EQ(fixed_div(c.a, c.b), c.expected) << std::hex << c.a << " / " << c.b;
    }
}

// fixed_frac keeps the low 16 bits, fixed_floor clears them (so negatives round toward minus
// infinity), and fixed_rfrac is 65535 minus the fraction. For -0.25 that gives frac 0xC000, floor
// -1.0 and rfrac 0x3FFF. For a whole value rfrac is 65535, never 65536.
TEST(Fixed, FloorFractionAndComplement) {
    const Fixed minus_quarter = static_cast<Fixed>(0xFFFFC000u);
    EXPECT_EQ(fixed_frac(minus_quarter), 0xC000);
    EXPECT_EQ(minus_quarter >> 16, -1);
    EXPECT_EQ(fixed_floor(minus_quarter), static_cast<Fixed>(0xFFFF0000u));
    EXPECT_EQ(fixed_rfrac(minus_quarter), 0x3FFF);
    for (const Fixed whole : {0, 0x00010000, 0x02800000, -0x00050000}) {
        EXPECT_EQ(fixed_rfrac(whole), 65535) << whole;
        EXPECT_EQ(fixed_frac(whole), 0) << whole;
        EXPECT_EQ(fixed_floor(whole), whole) << whole;
    }
    EXPECT_EQ(fixed_floor(0x00058000), 0x00050000);
    EXPECT_EQ(fixed_frac(0x00058000), 0x8000);
    EXPECT_EQ(fixed_rfrac(0x00058000), 0x7FFF);
}

// swap_int takes its arguments by reference and exchanges them in place.
TEST(Fixed, SwapExchanges) {
    int32_t p = 7, q = -3;
    swap_int(p, q);
    EXPECT_EQ(p, -3);
    EXPECT_EQ(q, 7);
}

}  // namespace
