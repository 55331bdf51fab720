// Which instruction-set paths this build and processor have, and the ceiling
// that the span and converter dispatch respect.
#include "raster/simd_paths.h"

#include <atomic>
#include <cstdio>
#include <cstdlib>

#if QUORVEL_SIMD_NEON
#include "platform/cpu_neon.h"
#endif

namespace {

const char* const path_names[simd_path_total] = {"scalar",   "sse2", "ssse3",  "avx2",
                                                 "avx512bw", "neon", "simd128"};

bool processor_has(SimdPath path) {
#if QUORVEL_SIMD_X86
    __builtin_cpu_init();
    switch (path) {
        case SimdPath::sse2: return true;  // every x86-64 processor
        case SimdPath::ssse3: return __builtin_cpu_supports("ssse3");
        case SimdPath::avx2: return __builtin_cpu_supports("avx2");
        case SimdPath::avx512bw:
            return __builtin_cpu_supports("avx512f") && __builtin_cpu_supports("avx512bw");
        default: return false;
    }
#elif QUORVEL_SIMD_NEON
    // Advanced SIMD as the kernel reports it: every arm64 processor a
    // distribution runs on has it, but it is asked, as on x86.
    return path == SimdPath::neon && cpu_has_neon();
#elif QUORVEL_SIMD_WASM
    // A module with SIMD instructions is only compiled by a browser that has
    // them all: running at all is the check (the page asks before it loads
    // this build).
    return path == SimdPath::simd128;
#else
    (void)path;
    return false;
#endif
}

SimdPath widest_available() {
    SimdPath widest = SimdPath::scalar;
    for (const SimdPath path : all_simd_paths) {
        if (simd_path_available(path)) widest = path;
    }
    return widest;
}

// -1 until the first dispatch asks; then the ceiling's index.
std::atomic<int32_t> ceiling{-1};

int32_t first_ceiling() {
    const char* pinned = std::getenv("QUORVEL_SIMD_PATH");
    if (pinned != nullptr && *pinned != '\0') {
        const std::string error = simd_pin_path(pinned);
        if (!error.empty()) {
            // A test asked for a path it cannot have: running another one
            // instead would prove nothing, so stop with the reason.
            std::fprintf(stderr, "QUORVEL_SIMD_PATH: %s\n", error.c_str());
            std::exit(2);
        }
        return ceiling.load(std::memory_order_relaxed);
    }
    int32_t expected = -1;
    ceiling.compare_exchange_strong(expected, static_cast<int32_t>(widest_available()),
                                    std::memory_order_relaxed);
    return ceiling.load(std::memory_order_relaxed);
}

}  // namespace

const char* simd_path_name(SimdPath path) { return path_names[static_cast<int32_t>(path)]; }

bool simd_path_named(std::string_view name, SimdPath* path) {
    for (const SimdPath p : all_simd_paths) {
        if (name == simd_path_name(p)) {
            *path = p;
            return true;
        }
    }
    return false;
}

bool simd_path_available(SimdPath path) {
    if (path == SimdPath::scalar) return true;
    static const bool has[simd_path_total] = {
        true,
        processor_has(SimdPath::sse2),
        processor_has(SimdPath::ssse3),
        processor_has(SimdPath::avx2),
        processor_has(SimdPath::avx512bw),
        processor_has(SimdPath::neon),
        processor_has(SimdPath::simd128),
    };
    return has[static_cast<int32_t>(path)];
}

SimdPath simd_path_ceiling() {
    const int32_t c = ceiling.load(std::memory_order_relaxed);
    return static_cast<SimdPath>(c >= 0 ? c : first_ceiling());
}

bool simd_path_allowed(SimdPath path) {
    return simd_path_available(path) &&
           static_cast<int32_t>(path) <= static_cast<int32_t>(simd_path_ceiling());
}

std::string simd_pin_path(std::string_view name) {
    SimdPath path{};
    if (!simd_path_named(name, &path)) {
        std::string known;
        for (const SimdPath p : all_simd_paths) {
            known += std::string(known.empty() ? "" : ", ") + simd_path_name(p);
        }
        return "unknown path \"" + std::string(name) + "\" (known: " + known + ")";
    }
    if (!simd_path_available(path)) {
        return "path \"" + std::string(name) +
               "\" is not available: this build or this processor does not have it";
    }
    ceiling.store(static_cast<int32_t>(path), std::memory_order_relaxed);
    return "";
}

void simd_unpin_path() {
    ceiling.store(static_cast<int32_t>(widest_available()), std::memory_order_relaxed);
}
