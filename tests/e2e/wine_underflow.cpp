/*
 * Reads Wine's timestamped debug log and the intro's report, then judges whether a gap or lost
 * start in the sound is Wine's. wine_log_times does the parsing that wine_underflows and
 * wine_stream_start share, shifting each stamp onto the monotonic clock. least_held_frames gives
 * the figure that both gap_from_wine_underflow and start_lost_to_wine need above zero before
 * either can say true.
 */
#include "tests/e2e/wine_underflow.h"

#include <cstdlib>
#include <sstream>

std::vector<uint64_t> wine_log_times(const std::string& log, int64_t raw_to_monotonic_ns,
                                     const std::string& kind, const std::string& text) {
    std::vector<uint64_t> out;
    std::istringstream in(log);
    std::string line;
    while (std::getline(in, line)) {
        if (line.find(kind) == std::string::npos || line.find(text) == std::string::npos) {
            continue;
        }
        // "33410.583:0084:warn:pulse:..." : seconds and milliseconds.
        char* end = nullptr;
        const long long seconds = std::strtoll(line.c_str(), &end, 10);
        // A line whose stamp does not begin with digits and a dot is skipped, not counted at time
        // zero.
        if (end == line.c_str() || *end != '.') continue;
        const char* ms_text = end + 1;
        const long long ms = std::strtoll(ms_text, &end, 10);
        // The fraction must be exactly three digits then ':'; for example "33410.583:" gives
        // (33410*1000+583)*1000000 raw nanoseconds.
        if (end != ms_text + 3 || *end != ':') continue;
        const int64_t raw_ns = (seconds * 1000 + ms) * 1000000;
        out.push_back(static_cast<uint64_t>(raw_ns + raw_to_monotonic_ns));
    }
    return out;
}

std::vector<uint64_t> wine_underflows(const std::string& log, int64_t raw_to_monotonic_ns) {
    return wine_log_times(log, raw_to_monotonic_ns, ":warn:pulse:", "Underflow");
}

WineStreamStart wine_stream_start(const std::string& log, int64_t raw_to_monotonic_ns) {
    WineStreamStart out;
    const std::vector<uint64_t> started =
        wine_log_times(log, raw_to_monotonic_ns, ":trace:pulse:", "AudioClient_Start");
    // With no logged AudioClient_Start, both times stay 0.
    if (started.empty()) return out;
    out.client_started_ns = started.front();
    for (const uint64_t t :
         wine_log_times(log, raw_to_monotonic_ns, ":trace:pulse:", "(Re)started playing")) {
        // Only the first "playing" line at or after the client's start counts; earlier ones belong
        // to a previous stream.
        if (t >= out.client_started_ns) {
            out.playing_ns = t;
            break;
        }
    }
    return out;
}

int64_t least_held_frames(const std::string& report) {
    const std::string before = "the device held at least ";
    const size_t at = report.find(before);
    if (at == std::string::npos) return -1;
    const char* text = report.c_str() + at + before.size();
    char* end = nullptr;
    const long long frames = std::strtoll(text, &end, 10);
    // Returns -1 when no digits follow the phrase.
    return end == text ? -1 : frames;
}

bool gap_from_wine_underflow(const std::vector<uint64_t>& underflows_ns, uint64_t gap_ns,
                             uint64_t gap_length_ns, int64_t least_held_frames) {
    if (least_held_frames <= 0) return false;
    for (const uint64_t u : underflows_ns) {
        // For a gap at 1000 ms lasting 100 ms, an underflow counts from 850 ms to 1350 ms.
        if (u + gap_length_ns + wine_underflow_before_ns >= gap_ns &&
            u <= gap_ns + gap_length_ns + wine_underflow_after_ns) {
            return true;
        }
    }
    return false;
}

bool start_lost_to_wine(const WineStreamStart& start, int64_t frames_lost, double rate,
                        int64_t least_held_frames) {
    if (least_held_frames <= 0 || frames_lost <= 0) return false;
    if (start.client_started_ns == 0 || start.playing_ns < start.client_started_ns) return false;
    const auto waited_ns = static_cast<double>(start.playing_ns - start.client_started_ns);
    // Compares frames_lost/rate seconds with the wait without dividing; at 48000 Hz, 24000 lost
    // frames need a wait of at least 0.5 s.
    return static_cast<double>(frames_lost) * 1e9 <= waited_ns * rate;
}
