// The whole show captured frame by frame, checked against the golden hashes of
// frames spread over every timeline event.
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>

#include "runtime/frame_buffer.h"
#include "runtime/timeline.h"
#include "tools/capture/capture_core.h"
#include "tools/capture/frame_hash.h"

namespace {

// "k order row event hash", as quorvel_capture --hashes writes them.
std::string hash_line(const CapturedFrame& f, uint64_t hash) {
    char line[96];
    std::snprintf(line, sizeof line, "%d %d %d %d %016llx", f.index, f.order, f.row, f.event,
                  static_cast<unsigned long long>(hash));
    return line;
}

std::map<int32_t, std::string> read_golden() {
    std::map<int32_t, std::string> golden;
    std::ifstream file(QUORVEL_SOURCE_DIR "/tests/tools/golden_hashes.txt");
    std::string line;
    while (std::getline(file, line)) {
        if (line.empty() || line[0] == '#') continue;
        golden[std::stoi(line)] = line;
    }
    return golden;
}

TEST(WholeShow, FramesMatchTheGoldenHashes) {
    const std::map<int32_t, std::string> golden = read_golden();
    ASSERT_FALSE(golden.empty());
    std::set<int32_t> golden_events;
    for (const auto& [k, line] : golden) {
        int order = 0, row = 0, event = -1;
        std::sscanf(line.c_str(), "%*d %d %d %d", &order, &row, &event);
        golden_events.insert(event);
    }
    EXPECT_EQ(golden_events.size(), static_cast<size_t>(timeline_length - 1)) << "the list misses an event";

    start_capture();
    std::set<int32_t> events;
    int32_t checked = 0;
    CapturedFrame frame{};
    for (int32_t k = 0; k < 10000; ++k) {
        frame = capture_frame(k);
        events.insert(frame.event);
        const auto expected = golden.find(k);
        if (expected != golden.end()) {
            EXPECT_EQ(hash_line(frame, frame_hash(frame_buffer)), expected->second);
            ++checked;
        }
        if (frame.last) break;
    }
    EXPECT_TRUE(frame.last);
    EXPECT_EQ(frame.index, 3684);  // 3,685 frames: the last row of order 23 starts at frame 3,684
    EXPECT_EQ(frame.event, timeline_length - 2);
    EXPECT_EQ(checked, static_cast<int32_t>(golden.size()));
    EXPECT_EQ(events.size(), static_cast<size_t>(timeline_length - 1));  // every record but the sentinel
}

}  // namespace
