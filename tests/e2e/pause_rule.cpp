/*
 * Applies the pause rule. Each stall's window is widened by the before and after constants. Jolts
 * or sound gaps that fall in a window are excused, and judge_jolts keeps the offsets of the other
 * jolts, flags those beyond the bound and takes their median.
 */
#include "tests/e2e/pause_rule.h"

#include <algorithm>
#include <cmath>

bool in_pause_window(const std::vector<Stall>& stalls, uint64_t at_ns) {
    for (const Stall& s : stalls) {
        // The window opening is clamped at zero, so a stall within the first 100 ms cannot wrap
        // around.
        const uint64_t opens =
            s.from_ns > pause_window_before_ns ? s.from_ns - pause_window_before_ns : 0;
        if (at_ns >= opens && at_ns < s.to_ns + pause_window_after_ns) return true;
    }
    return false;
}

bool jolt_excused(const std::vector<Stall>& stalls, uint64_t shown_ns, uint64_t heard_ns) {
    return in_pause_window(stalls, shown_ns) || in_pause_window(stalls, heard_ns);
}

bool gap_excused(const std::vector<Stall>& stalls, uint64_t start_ns, uint64_t gap_ns) {
    for (const Stall& s : stalls) {
        // A 200 ms stall excuses a gap of up to 400 ms that starts in that stall's own window.
        if (in_pause_window({s}, start_ns) && 2 * (s.to_ns - s.from_ns) >= gap_ns) return true;
    }
    return false;
}

JoltVerdict judge_jolts(const std::vector<JoltSeen>& jolts, const std::vector<Stall>& stalls,
                        double jolt_bound_ms) {
    JoltVerdict v;
    for (size_t i = 0; i < jolts.size(); ++i) {
        if (jolt_excused(stalls, jolts[i].shown_ns, jolts[i].heard_ns)) {
            ++v.excused;
            continue;
        }
        const double offset = jolts[i].offset_ms();
        v.judged_ms.push_back(offset);
        if (std::abs(offset) > jolt_bound_ms) v.out_of_bounds.push_back(i);
    }
    std::vector<double> sorted = v.judged_ms;
    std::sort(sorted.begin(), sorted.end());
    // For an even count this is the upper middle value, and it is 0 when every jolt was excused.
    v.median_ms = sorted.empty() ? 0 : sorted[sorted.size() / 2];
    return v;
}
