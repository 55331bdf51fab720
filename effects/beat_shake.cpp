#include "effects/scenes.h"

ShakeOffset beat_shake(int32_t row) {
    // A beat row is seen on several frames in a row: only the first starts a
    // shake, because beat_row then already holds it.
    if (row != beat_row && (row & 7) == 4) {
        beat_row = row;
        shake_level = 8;
    }
    const int32_t d = shake_level;
    if (d != 0) shake_level = d - 1;
    const int32_t h = d / 2;
    // Odd steps swing to the other side: 8, -7, 6, -5, ... and 4, -3, -3, 2, ...
    return ShakeOffset{(h & 1) ? -h : h, (d & 1) ? -d : d};
}
