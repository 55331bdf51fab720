// The real player on SDL's disk driver: the audio thread mixes and writes the
// sound to a file while this thread asks for the position, as the intro does.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

#include "platform/audio_position.h"
#include "platform/module_player.h"
#include "platform/module_player_render.h"
#include "tests/support/tiny_xm.h"

namespace {

using Clock = std::chrono::steady_clock;

struct Position {
    uint32_t order, row;
    bool operator==(const Position&) const = default;
    // Rows counted from the song's start (64 rows an order).
    int64_t absolute_row() const { return int64_t{order} * 64 + row; }
};

Position split(uint32_t word) { return Position{word & 0xFFFFu, word >> 16}; }

long file_size(const std::string& path) {
    std::FILE* f = std::fopen(path.c_str(), "rb");
    if (!f) return -1;
    std::fseek(f, 0, SEEK_END);
    const long size = std::ftell(f);
    std::fclose(f);
    return size;
}

std::vector<int16_t> read_samples(const std::string& path) {
    std::vector<int16_t> samples;
    std::FILE* f = std::fopen(path.c_str(), "rb");
    if (!f) return samples;
    int16_t block[4096];
    size_t got;
    while ((got = std::fread(block, sizeof(int16_t), 4096, f)) > 0)
        samples.insert(samples.end(), block, block + got);
    std::fclose(f);
    return samples;
}

// Plays the tiny module through the disk driver into a file of this test's
// own; io_delay_ms sets the driver's pause per buffer (unset = real time).
class DiskPlayback : public ::testing::Test {
protected:
    void SetUp() override {
        audio_file = std::string(QUORVEL_BINARY_DIR) + "/" +
                     ::testing::UnitTest::GetInstance()->current_test_info()->name() + ".raw";
        std::remove(audio_file.c_str());
        setenv("SDL_AUDIODRIVER", "disk", 1);
        setenv("SDL_DISKAUDIOFILE", audio_file.c_str(), 1);
        module = build_tiny_xm();
    }
    void TearDown() override {
        module_player->free();
        module_player_set_position_lead_ms(0);
        for (const char* name : {"SDL_AUDIODRIVER", "SDL_DISKAUDIOFILE", "SDL_DISKAUDIODELAY",
                                 "QUORVEL_START_ORDER"}) {
            unsetenv(name);
        }
        std::remove(audio_file.c_str());
    }

    void start(const char* io_delay_ms) {
        if (io_delay_ms) setenv("SDL_DISKAUDIODELAY", io_delay_ms, 1);
        ASSERT_NE(module_player->init(-1, 44100, 16), 0);
        ASSERT_NE(module_player->music_load(1, module.data(), 0,
                                            static_cast<uint32_t>(module.size()), 0x2206),
                  0);
        ASSERT_NE(module_player->music_play(), 0);
    }

    // Polls the position until the file holds the whole song and then some,
    // and for hold_ms longer; returns the positions in the order first seen.
    std::vector<Position> follow_to_the_end(long song_bytes, int hold_ms) {
        std::vector<Position> seen;
        Clock::time_point ended{};
        bool past_end = false;
        const Clock::time_point give_up = Clock::now() + std::chrono::seconds(60);
        while (Clock::now() < give_up) {
            const Position p = split(module_player->music_get_position());
            if (seen.empty() || !(seen.back() == p)) seen.push_back(p);
            if (!past_end && file_size(audio_file) > song_bytes + 64 * 1024) {
                past_end = true;
                ended = Clock::now();
            }
            if (past_end && Clock::now() - ended > std::chrono::milliseconds(hold_ms)) break;
            std::this_thread::sleep_for(std::chrono::microseconds(200));
        }
        return seen;
    }

    // The positions only move forward, one row at a time or more, and the
    // order steps after row 63; the last is the song's last row.
    void expect_forward_to(const std::vector<Position>& seen, Position first, Position last) {
        ASSERT_FALSE(seen.empty());
        EXPECT_EQ(seen.front(), first);
        for (size_t i = 1; i < seen.size(); ++i) {
            EXPECT_GT(seen[i].absolute_row(), seen[i - 1].absolute_row())
                << "step " << i << ": " << seen[i - 1].order << "," << seen[i - 1].row << " -> "
                << seen[i].order << "," << seen[i].row;
            EXPECT_LT(seen[i].row, 64u);
        }
        EXPECT_EQ(seen.back(), last) << seen.back().order << "," << seen.back().row;
    }

    // The file holds exactly the offline render, then silence. Before it, the
    // driver wrote whole buffers of silence while the device waited for play.
    void expect_offline_render(int32_t start_order) {
        std::vector<int16_t> offline;
        ASSERT_TRUE(module_player_render_song(module.data(), module.size(), start_order, &offline));
        std::vector<int16_t> written = read_samples(audio_file);
        const size_t buffer_samples = 2 * size_t{module_player_device_buffer_frames};
        size_t lead = 0;
        while (lead + buffer_samples <= written.size() &&
               std::all_of(written.begin() + static_cast<std::ptrdiff_t>(lead),
                           written.begin() + static_cast<std::ptrdiff_t>(lead + buffer_samples),
                           [](int16_t s) { return s == 0; })) {
            lead += buffer_samples;
        }
        written.erase(written.begin(), written.begin() + static_cast<std::ptrdiff_t>(lead));
        ASSERT_GE(written.size(), offline.size());
        size_t first_difference = offline.size();
        for (size_t i = 0; i < offline.size(); ++i) {
            if (written[i] != offline[i]) {
                first_difference = i;
                break;
            }
        }
        EXPECT_EQ(first_difference, offline.size())
            << "first differing sample of " << offline.size();
        const bool silent_after =
            std::all_of(written.begin() + static_cast<std::ptrdiff_t>(offline.size()),
                        written.end(), [](int16_t s) { return s == 0; });
        EXPECT_TRUE(silent_after);
    }

    std::string audio_file;
    std::vector<uint8_t> module;
};

constexpr long bytes_per_row = tiny_xm_frames_per_row * 4;

}  // namespace

TEST_F(DiskPlayback, PlaysOnceAsRenderedOfflineAndHoldsTheLastRow) {
    // Without a lead the player mixes just ahead of the device; with one it
    // keeps that much more mixed, up to its cap (400 ms is past it): the
    // sound must not change either way, and the position still walks every
    // order to the last row and holds there.
    for (const uint32_t lead_ms : {0u, 85u, 400u}) {
        SCOPED_TRACE(testing::Message() << "lead " << lead_ms << " ms");
        std::remove(audio_file.c_str());
        module_player_set_position_lead_ms(lead_ms);
        start("1");  // about twenty times real time
        const std::vector<Position> seen = follow_to_the_end(3 * 64 * bytes_per_row, 300);
        module_player->free();
        expect_forward_to(seen, Position{0, 0}, Position{2, 63});
        // Every order was played in turn (a busy machine may hide single rows
        // from the poll, never a whole order).
        for (uint32_t order = 0; order < 3; ++order) {
            EXPECT_TRUE(
                std::any_of(seen.begin(), seen.end(), [&](Position p) { return p.order == order; }))
                << "order " << order;
        }
        expect_offline_render(0);
    }
}

TEST_F(DiskPlayback, TheTestSwitchStartsAtTheOrderAskedFor) {
    setenv("QUORVEL_START_ORDER", "2", 1);
    start("1");
    const std::vector<Position> seen = follow_to_the_end(64 * bytes_per_row, 200);
    module_player->free();
    expect_forward_to(seen, Position{2, 0}, Position{2, 63});
    expect_offline_render(2);
}

TEST_F(DiskPlayback, RowsFollowTheSoundAtItsOwnPaceTheLeadAheadOfIt) {
    // No lead: each row is the position while it is heard. The intro's kind
    // of lead: each row is the position that long before it is heard.
    for (const uint32_t lead_ms : {0u, 80u}) {
        SCOPED_TRACE(testing::Message() << "lead " << lead_ms << " ms");
        std::remove(audio_file.c_str());
        module_player_set_position_lead_ms(lead_ms);
        start(nullptr);  // the driver's own pace, near real time
        const Clock::time_point begin = Clock::now();
        std::vector<std::pair<Clock::time_point, Position>> changes;
        // When the file grew, and to what: the driver plays a buffer out from
        // the moment it is written.
        std::vector<std::pair<Clock::time_point, long>> growth;
        Position last{0, 0};
        while (Clock::now() - begin < std::chrono::milliseconds(2600)) {
            const Position p = split(module_player->music_get_position());
            const Clock::time_point now = Clock::now();
            if (!(p == last)) changes.emplace_back(now, p);
            last = p;
            const long size = file_size(audio_file);
            if (growth.empty() || size != growth.back().second)
                growth.emplace_back(Clock::now(), size);
            std::this_thread::sleep_for(std::chrono::microseconds(500));
        }
        const double seconds = std::chrono::duration<double>(Clock::now() - begin).count();
        const double frames_written = static_cast<double>(file_size(audio_file)) / 4.0;
        module_player->free();

        // The driver sleeps a buffer's time per buffer and a little more; the
        // rate it really ran at is what a row must follow.
        const double rate = frames_written / seconds;
        EXPECT_GT(rate, 0.6 * 44100);
        EXPECT_LT(rate, 1.1 * 44100);
        ASSERT_GE(changes.size(), 12u);
        std::vector<double> intervals_ms;
        for (size_t i = 1; i < changes.size(); ++i) {
            EXPECT_EQ(changes[i].second.absolute_row(), changes[i - 1].second.absolute_row() + 1);
            intervals_ms.push_back(
                std::chrono::duration<double, std::milli>(changes[i].first - changes[i - 1].first)
                    .count());
        }
        std::sort(intervals_ms.begin(), intervals_ms.end());
        const double median_ms = intervals_ms[intervals_ms.size() / 2];
        const double expected_ms = 1000.0 * tiny_xm_frames_per_row / rate;
        // 120 ms at 44.1 kHz; within a tenth of what the driver's pace makes it.
        EXPECT_NEAR(median_ms, expected_ms, expected_ms * 0.1)
            << "rate " << rate << " frames/s, median row " << median_ms << " ms";

        // Whole buffers of silence came first, while the device waited for play.
        const std::vector<int16_t> written = read_samples(audio_file);
        long silent_frames = 0;
        const long buffer = module_player_device_buffer_frames;
        while (static_cast<size_t>(silent_frames + buffer) * 2 <= written.size() &&
               std::all_of(written.begin() + silent_frames * 2,
                           written.begin() + (silent_frames + buffer) * 2,
                           [](int16_t v) { return v == 0; })) {
            silent_frames += buffer;
        }
        // How long after each row change its row's first frame was heard,
        // from the file's growth: the last buffer written before the change
        // plays out from its write at 44.1 kHz.
        std::vector<double> ahead_ms;
        for (const auto& [at, p] : changes) {
            const auto g =
                std::upper_bound(growth.begin(), growth.end(), at,
                                 [](Clock::time_point t, const auto& e) { return t < e.first; });
            if (g == growth.begin()) continue;
            const auto& [written_at, bytes] = *(g - 1);
            const double since = std::chrono::duration<double>(at - written_at).count() * 44100;
            const double heard = static_cast<double>(bytes / 4 - silent_frames - buffer) +
                                 std::min(static_cast<double>(buffer), since);
            ahead_ms.push_back(
                (static_cast<double>(p.absolute_row() * tiny_xm_frames_per_row) - heard) / 44.1);
        }
        ASSERT_GE(ahead_ms.size(), 10u);
        std::sort(ahead_ms.begin(), ahead_ms.end());
        // The poll and the file's growth are each seen within a millisecond
        // or so, and the driver's pace wanders by a few; a stalled driver
        // delays single changes, not the median.
        EXPECT_NEAR(ahead_ms[ahead_ms.size() / 2], static_cast<double>(lead_ms), 10.0);
    }
}

// The position log on its own, written as fast as a thread can: a reader must
// never see a half-written buffer record, a position running backwards, or a
// chunk's entry older than the one logged for it.
TEST(AudioPositionLogUnderLoad, ReaderSeesWholeRecordsMovingForward) {
    static AudioPositionLog log;
    audio_position_reset(&log, 0, 44100, 0);
    constexpr uint64_t chunks = 200000;
    std::atomic<bool> done{false};
    std::thread writer([&] {
        int64_t handed = 0;
        for (uint64_t k = 0; k < chunks; ++k) {
            audio_position_log_chunk(&log, k, static_cast<uint32_t>(k));
            // Buffers of one to four chunks, each record after its chunks.
            if (k % 4 == 3 || k % 7 == 0) {
                const int64_t end = static_cast<int64_t>(k + 1) * audio_chunk_frames;
                audio_position_log_buffer(&log, handed, static_cast<uint32_t>(end - handed), 0);
                handed = end;
            }
        }
        done.store(true);
    });
    int64_t last_heard = -1;
    uint64_t reads = 0;
    while (!done.load() || reads < 1000) {
        // Long after every hand-over: the end of the last buffer recorded.
        const int64_t heard = audio_position_heard_frame(&log, int64_t{1} << 60, 0);
        ++reads;
        if (heard < 0) continue;
        ASSERT_EQ(heard % audio_chunk_frames, 0) << "a torn buffer record";
        ASSERT_GE(heard, last_heard);
        last_heard = heard;
        // The chunk's own entry, or, when the writer has lapped the ring
        // since, a newer one: never an older one.
        const auto chunk = static_cast<uint32_t>(heard / audio_chunk_frames - 1);
        const uint32_t word = audio_position_word_at(&log, heard - 1);
        ASSERT_GE(word, chunk);
        ASSERT_LT(word, chunks);
    }
    writer.join();
    EXPECT_EQ(audio_position_word_at(&log, int64_t{1} << 40), chunks - 1);
}
