#pragma once
#include "score.h"

// The intro's clock is the module's position, so no cell may change the pace
// or jump: speed/tempo (F), position jump (B), pattern break (D), pattern
// loop (E6x) and pattern delay (EEx). Prints the first offender and returns
// false when there is one.
bool check_pace(const Score& score);
