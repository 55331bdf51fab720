#include "tests/e2e/wine_underflow.h"

#include <cstdlib>
#include <sstream>

std::vector<uint64_t> wine_underflows(const std::string& log, int64_t raw_to_monotonic_ns) {
    std::vector<uint64_t> out;
    std::istringstream in(log);
    std::string line;
    while (std::getline(in, line)) {
        if (line.find(":warn:pulse:") == std::string::npos ||
            line.find("Underflow") == std::string::npos) {
            continue;
        }
        // "33410.583:0084:warn:pulse:..." : seconds and milliseconds.
        char* end = nullptr;
        const long long seconds = std::strtoll(line.c_str(), &end, 10);
        if (end == line.c_str() || *end != '.') continue;
        const char* ms_text = end + 1;
        const long long ms = std::strtoll(ms_text, &end, 10);
        if (end != ms_text + 3 || *end != ':') continue;
        const int64_t raw_ns = (seconds * 1000 + ms) * 1000000;
        out.push_back(static_cast<uint64_t>(raw_ns + raw_to_monotonic_ns));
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
    return end == text ? -1 : frames;
}

bool gap_from_wine_underflow(const std::vector<uint64_t>& underflows_ns, uint64_t gap_ns,
                             uint64_t gap_length_ns, int64_t least_held_frames) {
    if (least_held_frames <= 0) return false;
    for (const uint64_t u : underflows_ns) {
        if (u + gap_length_ns + wine_underflow_before_ns >= gap_ns &&
            u <= gap_ns + gap_length_ns + wine_underflow_after_ns) {
            return true;
        }
    }
    return false;
}
