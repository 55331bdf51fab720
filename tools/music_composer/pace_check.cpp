/*
 * Walks every pattern row by row and channel by channel. It stops at the first cell whose effect
 * is F, B or D, or E with a high parameter nibble of 6 or E, and reports its pattern, row, channel
 * and effect code.
 */
#include "pace_check.h"

#include <cstdio>

bool check_pace(const Score& score) {
    for (size_t p = 0; p < score.patterns.size(); ++p) {
        for (int row = 0; row < score_rows; ++row) {
            for (int ch = 0; ch < score_channels; ++ch) {
                const Cell& c = score.patterns[p].cells[row][ch];
                const bool forbidden =
                    c.effect == 0x0F || c.effect == 0x0B || c.effect == 0x0D ||
                    (c.effect == 0x0E && ((c.param >> 4) == 0x6 || (c.param >> 4) == 0xE));
                if (forbidden) {
                    std::fprintf(stderr,
                                 "pattern %zu row %d channel %d: effect %X%02X would move the "
                                 "intro's clock\n",
                                 p, row, ch, c.effect, c.param);
                    return false;
                }
            }
        }
    }
    return true;
}
