// Pinning the dispatch of the span operations and the converters to one
// instruction-set path, by call and by QUORVEL_SIMD_PATH.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "display/convert_paths.h"
#include "display/converters.h"
#include "raster/simd_paths.h"
#include "raster/span.h"
#include "raster/span_paths.h"

namespace {

// The test treats a larger enum value as a wider path. Every "widest allowed" search below depends
// on that ordering.
int32_t rank(SimdPath path) { return static_cast<int32_t>(path); }

// Parses whatever follows the first '/' of a variant name, e.g. "span/avx2" → avx2. Without a '/',
// find gives npos, npos + 1 wraps to 0, and the whole name is parsed. An unknown name fails the
// test and yields scalar.
SimdPath path_of(const char* variant_name) {
    const std::string name = variant_name;
    SimdPath path = SimdPath::scalar;
    EXPECT_TRUE(simd_path_named(name.substr(name.find('/') + 1), &path)) << name;
    return path;
}

// Names come out in all_simd_paths order and must match exactly: no case folding, no trailing
// space, no near spellings. A failed lookup must leave its output untouched.
TEST(SimdPaths, NamesRoundTrip) {
    const char* const names[] = {"scalar", "sse2", "ssse3", "avx2", "avx512bw", "neon", "simd128"};
    int32_t i = 0;
    for (const SimdPath path : all_simd_paths) {
        EXPECT_STREQ(simd_path_name(path), names[i++]);
        SimdPath back{};
        ASSERT_TRUE(simd_path_named(simd_path_name(path), &back));
        EXPECT_EQ(back, path);
    }
    SimdPath unchanged = SimdPath::sse2;
    for (const char* bad : {"", "SSE2", "avx512", "avx-512bw", "scalar "}) {
        EXPECT_FALSE(simd_path_named(bad, &unchanged)) << bad;
    }
    EXPECT_EQ(unchanged, SimdPath::sse2);
}

// simd_pin_path returns an empty string on success and an explanation otherwise. A refusal must
// leave the ceiling where it was.
TEST(SimdPaths, RefusalsSayWhyAndChangeNothing) {
    const SimdPath before = simd_path_ceiling();
    const std::string unknown = simd_pin_path("mmx");
    EXPECT_EQ(unknown,
              "unknown path \"mmx\" (known: scalar, sse2, ssse3, avx2, avx512bw, neon, "
              "simd128)");
    EXPECT_EQ(simd_path_ceiling(), before);
    // Some path is always missing: NEON on x86 builds, every x86 one elsewhere.
    for (const SimdPath path : all_simd_paths) {
        if (simd_path_available(path)) continue;
        const std::string missing = simd_pin_path(simd_path_name(path));
        EXPECT_EQ(missing,
                  std::string("path \"") + simd_path_name(path) +
                      "\" is not available: this build or this processor does not have it");
        EXPECT_EQ(simd_path_ceiling(), before);
    }
    EXPECT_TRUE(simd_path_available(SimdPath::scalar));
    // Scalar is always available. SSE2 and NEON are never both present, which guarantees the loop
    // above hits at least one missing path.
    EXPECT_FALSE(simd_path_available(SimdPath::sse2) && simd_path_available(SimdPath::neon));
}

// Under each pin the spans and every public converter take the widest path
// they have that is not wider than the pin, and unpinning restores the widest.
TEST(SimdPaths, PinnedDispatchTakesTheWidestAllowedPath) {
    // The public converters; each one's active variant must follow the pin.
    const PixelConverter publics[] = {convert_xrgb32, convert_xbgr32, convert_rgb24,
                                      convert_bgr24,  convert_rgb565, convert_bgr565,
                                      convert_rgb555, convert_bgr555};
    // A pin stays in force from one iteration to the next until simd_unpin_path at the end.
    for (const SimdPath pin : all_simd_paths) {
        if (!simd_path_available(pin)) continue;
        ASSERT_EQ(simd_pin_path(simd_path_name(pin)), "");
        EXPECT_EQ(simd_path_ceiling(), pin);
        const SpanPath* want = nullptr;
        // Keeps the last span path whose rank is within the pin. It picks the widest only if
        // span_path_at lists paths narrowest first.
        for (int32_t p = 0; p < span_path_count(); ++p) {
            if (rank(path_of((std::string("span/") + span_path_at(p).name).c_str())) <= rank(pin)) {
                want = &span_path_at(p);
            }
        }
        ASSERT_NE(want, nullptr);
        EXPECT_EQ(&span_active_path(), want) << simd_path_name(pin);
        for (const PixelConverter convert : publics) {
            const ConverterVariant* active = converter_active_variant(convert);
            ASSERT_NE(active, nullptr);
            // The converter's family is the active variant's name before '/'. The reference is the
            // last variant of that family, in table order, whose path is within the pin.
            const std::string converter =
                std::string(active->name).substr(0, std::string(active->name).find('/'));
            const ConverterVariant* widest = nullptr;
            for (int32_t v = 0; v < converter_variant_count(); ++v) {
                const ConverterVariant& variant = converter_variant_at(v);
                if (std::string(variant.name).rfind(converter + "/", 0) == 0 &&
                    rank(path_of(variant.name)) <= rank(pin)) {
                    widest = &variant;
                }
            }
            EXPECT_EQ(active, widest) << simd_path_name(pin) << " " << active->name;
        }
    }
    // Unpinned, the span path must be the table's last entry and the ceiling the widest path this
    // processor offers.
    simd_unpin_path();
    EXPECT_EQ(&span_active_path(), &span_path_at(span_path_count() - 1));
    SimdPath widest = SimdPath::scalar;
    for (const SimdPath path : all_simd_paths) {
        if (simd_path_available(path)) widest = path;
    }
    EXPECT_EQ(simd_path_ceiling(), widest);
    // A null converter has no variant, so the lookup returns null instead of failing.
    EXPECT_EQ(converter_active_variant(nullptr), nullptr);
}

// The environment's pin is read when the first span picks its path; the
// death tests run in a fresh copy of this program, so that happens there.
TEST(SimdPathsDeathTest, EnvironmentPinIsObeyedOrRefusedClearly) {
    // The threadsafe style re-runs this program for each EXPECT_EXIT. Each child therefore starts
    // with no path chosen and reads QUORVEL_SIMD_PATH at its first dispatch.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    Pixel d = 0x01020304, s = 0x05060708;
    // An unknown name must end the child at its first span operation with exit code 2 and the
    // listed message.
    setenv("QUORVEL_SIMD_PATH", "mmx", 1);
    EXPECT_EXIT(span_add(&d, &s, 1), testing::ExitedWithCode(2),
                "QUORVEL_SIMD_PATH: unknown path \"mmx\" \\(known: scalar, sse2, ssse3, avx2, "
                "avx512bw, neon, simd128\\)");
    for (const SimdPath path : all_simd_paths) {
        setenv("QUORVEL_SIMD_PATH", simd_path_name(path), 1);
        if (simd_path_available(path)) {
            // Exit code 3 only if the first dispatch took the pinned ceiling.
            EXPECT_EXIT(std::exit(simd_path_ceiling() == path ? 3 : 4), testing::ExitedWithCode(3),
                        "")
                << simd_path_name(path);
        } else {
            // A known but unavailable path must also end the child with code 2 and a message
            // naming the path.
            EXPECT_EXIT(span_add(&d, &s, 1), testing::ExitedWithCode(2),
                        std::string("QUORVEL_SIMD_PATH: path \"") + simd_path_name(path) +
                            "\" is not available")
                << simd_path_name(path);
        }
    }
    // Clears the variable so later tests and death-test children do not inherit the last pin.
    unsetenv("QUORVEL_SIMD_PATH");
}

}  // namespace
