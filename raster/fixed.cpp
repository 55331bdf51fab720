// 16.16 fixed-point arithmetic for the anti-aliased lines.
#include "raster/fixed.h"

Fixed fixed_mul(Fixed a, Fixed b) {
    // Bits 16..47 of the 64-bit product: the arithmetic shift floors.
    const int64_t product = static_cast<int64_t>(a) * b;
    return static_cast<Fixed>(static_cast<uint32_t>(static_cast<uint64_t>(product >> 16)));
}

Fixed fixed_div(Fixed a, Fixed b) {
    // The lines only divide the smaller delta by the larger, so the quotient
    // fits. A zero divisor would trap the processor; it gives 0 instead. A
    // quotient too large for 32 bits keeps its low 32 bits.
    if (b == 0) return 0;
    const int64_t quotient = (static_cast<int64_t>(a) * 65536) / b;
    return static_cast<Fixed>(static_cast<uint32_t>(static_cast<uint64_t>(quotient)));
}

Fixed fixed_floor(Fixed a) { return static_cast<Fixed>(static_cast<uint32_t>(a) & 0xFFFF0000u); }

int32_t fixed_frac(Fixed a) { return static_cast<int32_t>(static_cast<uint32_t>(a) & 0xFFFFu); }

int32_t fixed_rfrac(Fixed a) { return static_cast<int32_t>(~static_cast<uint32_t>(a) & 0xFFFFu); }

void swap_int(int32_t& p, int32_t& q) {
    const int32_t t = p;
    p = q;
    q = t;
}
