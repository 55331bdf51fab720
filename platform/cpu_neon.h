#pragma once
// Whether this arm64 processor has Advanced SIMD (NEON), as the kernel
// reports it. Only NEON builds have it (QUORVEL_SIMD_NEON).

bool cpu_has_neon();
