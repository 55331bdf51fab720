#pragma once
// The instruction-set paths that the span operations and the pixel converters
// can take, and which of them their dispatch may use. Every path gives the
// same bytes; normally the dispatch takes the widest one this build compiled
// and this processor runs.
//
// Tests pin the dispatch to a narrower path to run whole scenes through it:
// with QUORVEL_SIMD_PATH=<name> in the environment (read once, when the first
// span or conversion picks its path) or by calling simd_pin_path.
#include <cstdint>
#include <string>
#include <string_view>

// Narrowest first within each processor family; x86, NEON and WebAssembly's
// SIMD128 (the web build that the page picks where the browser has it) are
// never compiled together.
enum class SimdPath : int32_t { scalar, sse2, ssse3, avx2, avx512bw, neon, simd128 };

inline constexpr SimdPath all_simd_paths[] = {SimdPath::scalar, SimdPath::sse2,     SimdPath::ssse3,
                                              SimdPath::avx2,   SimdPath::avx512bw, SimdPath::neon,
                                              SimdPath::simd128};
inline constexpr int32_t simd_path_total = 7;

// "scalar", "sse2", "ssse3", "avx2", "avx512bw", "neon", "simd128".
const char* simd_path_name(SimdPath path);
// False for a name that is none of those.
bool simd_path_named(std::string_view name, SimdPath* path);

// Compiled into this build and supported by this processor.
bool simd_path_available(SimdPath path);

// The widest path the dispatch may take: the widest available one, or the
// pinned one.
SimdPath simd_path_ceiling();

// Available and no wider than the ceiling.
bool simd_path_allowed(SimdPath path);

// Pins the dispatch to the named path. Returns "" on success, otherwise the
// reason (an unknown name, or a path this build or processor lacks), and
// then changes nothing.
std::string simd_pin_path(std::string_view name);
// Back to the widest available path.
void simd_unpin_path();
