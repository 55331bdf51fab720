#pragma once
// 16.16 fixed point: the value is the integer divided by 65,536.
#include <cstdint>

using Fixed = int32_t;

Fixed fixed_mul(Fixed a, Fixed b);
Fixed fixed_div(Fixed a, Fixed b);
Fixed fixed_floor(Fixed a);
int32_t fixed_frac(Fixed a);
int32_t fixed_rfrac(Fixed a);
void swap_int(int32_t& p, int32_t& q);

// fixed_div by zero gives 0 rather than trapping; a quotient that does not fit
// in 32 bits keeps its low 32 bits.
