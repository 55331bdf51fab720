#pragma once
// 64-bit FNV-1a over a frame's bytes in memory order: the fingerprint by which
// captured frames are compared.
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "raster/pixel.h"

constexpr uint64_t fnv_offset_basis = 0xcbf29ce484222325ull;
constexpr uint64_t fnv_prime = 0x100000001b3ull;

inline uint64_t fnv1a64(const uint8_t* bytes, size_t count, uint64_t hash = fnv_offset_basis) {
    for (size_t i = 0; i < count; ++i) {
        hash ^= bytes[i];
        hash *= fnv_prime;
    }
    return hash;
}

// All 307,200 pixels as little-endian 32-bit words, top byte included.
inline uint64_t frame_hash(const Pixel* frame) {
    static_assert(sizeof(Pixel) == 4);
    return fnv1a64(reinterpret_cast<const uint8_t*>(frame), sizeof(Pixel) * frame_pixels);
}
