#pragma once
// Gives every function defined between QUORVEL_TARGET_BEGIN("<set>") and
// QUORVEL_TARGET_END the named x86 instruction set, with g++ and clang alike.
// Headers included before the region keep the processor's baseline, so an
// inline function shared with other files is never compiled for the wider set.
#define QUORVEL_PRAGMA(text) _Pragma(#text)
#if defined(__clang__)
#define QUORVEL_TARGET_BEGIN(isa) \
    QUORVEL_PRAGMA(clang attribute push(__attribute__((target(isa))), apply_to = function))
#define QUORVEL_TARGET_END QUORVEL_PRAGMA(clang attribute pop)
#else
#define QUORVEL_TARGET_BEGIN(isa) QUORVEL_PRAGMA(GCC push_options) QUORVEL_PRAGMA(GCC target(isa))
#define QUORVEL_TARGET_END QUORVEL_PRAGMA(GCC pop_options)
#endif
