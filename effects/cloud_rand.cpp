#include "effects/cloud_rand.h"

namespace {
uint32_t rand_state = 1;
uint64_t draw_count = 0;
}  // namespace

int32_t cloud_rand() {
    // Unsigned arithmetic wraps modulo 2^32, which is what the sequence needs.
    rand_state = rand_state * 214013u + 2531011u;
    ++draw_count;
    return static_cast<int32_t>((rand_state >> 16) & 0x7FFFu);
}

void cloud_rand_reset() {
    rand_state = 1;
    draw_count = 0;
}

uint64_t cloud_rand_draws() { return draw_count; }
