// The whole show captured frame by frame, checked against the golden hashes of
// frames spread over every timeline event, on every instruction-set path.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "display/convert_paths.h"
#include "display/converters.h"
#include "raster/simd_paths.h"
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

// Each checked frame also goes through every public converter, which must
// give the bytes of that converter's one-pixel-at-a-time variant.
void check_converters(int32_t k) {
    static std::vector<uint8_t> out(frame_pixels * 4), reference(frame_pixels * 4);
    for (const PixelConverter convert :
         {convert_xrgb32, convert_xbgr32, convert_rgb24, convert_bgr24, convert_rgb565,
          convert_bgr565, convert_rgb555, convert_bgr555}) {
        const ConverterVariant* active = converter_active_variant(convert);
        ASSERT_NE(active, nullptr);
        const std::string name = active->name;
        const std::string scalar_name = name.substr(0, name.find('/')) + "/scalar";
        const ConverterVariant* scalar = nullptr;
        for (int32_t v = 0; v < converter_variant_count(); ++v) {
            if (scalar_name == converter_variant_at(v).name) scalar = &converter_variant_at(v);
        }
        ASSERT_NE(scalar, nullptr) << scalar_name;
        for (int32_t y = 0; y < frame_height; ++y) {
            const size_t row = static_cast<size_t>(y) * frame_width * active->bytes_per_pixel;
            convert(frame_buffer + y * frame_width, out.data() + row, frame_width);
            scalar->convert(frame_buffer + y * frame_width, reference.data() + row, frame_width);
        }
        const size_t bytes = static_cast<size_t>(frame_pixels) * active->bytes_per_pixel;
        ASSERT_EQ(0, std::memcmp(out.data(), reference.data(), bytes)) << name << " frame " << k;
    }
}

// Draws the whole show with the dispatch as it stands and checks every golden
// frame.
void check_whole_show() {
    const std::map<int32_t, std::string> golden = read_golden();
    ASSERT_FALSE(golden.empty());
    std::set<int32_t> golden_events;
    for (const auto& [k, line] : golden) {
        int order = 0, row = 0, event = -1;
        std::sscanf(line.c_str(), "%*d %d %d %d", &order, &row, &event);
        golden_events.insert(event);
    }
    EXPECT_EQ(golden_events.size(), static_cast<size_t>(timeline_length - 1))
        << "the list misses an event";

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
            check_converters(k);
            ++checked;
        }
        if (frame.last) break;
    }
    EXPECT_TRUE(frame.last);
    EXPECT_EQ(frame.index, 3684);  // 3,685 frames: the last row of order 23 starts at frame 3,684
    EXPECT_EQ(frame.event, timeline_length - 2);
    EXPECT_EQ(checked, static_cast<int32_t>(golden.size()));
    EXPECT_EQ(events.size(),
              static_cast<size_t>(timeline_length - 1));  // every record but the sentinel
}

// The dispatch's own choice: the widest path this processor has.
TEST(WholeShow, FramesMatchTheGoldenHashes) { check_whole_show(); }

// The same show with the span operations and the converters pinned to each
// narrower path, so that every path a viewer's processor may take has drawn
// every scene. The widest path is the unpinned run above.
class WholeShowPinned : public testing::TestWithParam<SimdPath> {};

TEST_P(WholeShowPinned, FramesMatchTheGoldenHashes) {
    const SimdPath path = GetParam();
    if (!simd_path_available(path)) {
        GTEST_SKIP() << "path " << simd_path_name(path)
                     << " not checked: this build or this processor does not have it";
    }
    SimdPath widest = SimdPath::scalar;
    for (const SimdPath p : all_simd_paths) {
        if (simd_path_available(p)) widest = p;
    }
    if (path == widest) {
        GTEST_SKIP()
            << "path " << simd_path_name(path)
            << " is the widest here: checked unpinned by WholeShow.FramesMatchTheGoldenHashes";
    }
    ASSERT_EQ(simd_pin_path(simd_path_name(path)), "");
    check_whole_show();
    simd_unpin_path();
}

INSTANTIATE_TEST_SUITE_P(EveryPath, WholeShowPinned, testing::ValuesIn(all_simd_paths),
                         [](const testing::TestParamInfo<SimdPath>& info) {
                             return std::string(simd_path_name(info.param));
                         });

}  // namespace
