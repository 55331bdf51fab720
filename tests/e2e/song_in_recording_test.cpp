// The song found in made-up recordings: whole, across a gap of silence,
// across a stretch of other sound after which it comes back, and where it
// does not come back.
#include "tests/e2e/song_in_recording.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

namespace {

constexpr int64_t song_frames = 3 * 44100;

// A song with no repeats: each frame's two samples from a simple generator.
std::vector<int16_t> made_up_song() {
    std::vector<int16_t> song(2 * song_frames);
    uint32_t x = 12345;
    for (int16_t& sample : song) {
        x = x * 1664525u + 1013904223u;
        sample = static_cast<int16_t>(x >> 16);
        if (sample == 0) sample = 1;
    }
    return song;
}

// The recording: lead frames of silence, then the song with song frames
// [cut_from, cut_to) replaced by `inserted` frames of filler (0: silence,
// else made-up other sound), then silence.
std::vector<int16_t> recorded(const std::vector<int16_t>& song, int64_t cut_from, int64_t cut_to,
                              int64_t inserted, bool silence) {
    std::vector<int16_t> rec(2 * 1000, 0);
    rec.insert(rec.end(), song.begin(), song.begin() + 2 * cut_from);
    for (int64_t k = 0; k < 2 * inserted; ++k) {
        rec.push_back(silence ? int16_t{0} : static_cast<int16_t>(700 + (k * 37) % 5000));
    }
    rec.insert(rec.end(), song.begin() + 2 * cut_to, song.end());
    rec.insert(rec.end(), 2 * 500, 0);
    return rec;
}

struct Case {
    const char* what;
    int64_t cut_from, cut_to, inserted;
    bool silence;
    // What must be found.
    bool corrupt;
    size_t gaps;
    bool altered;
    int64_t frames_lost;
};

const Case cases[] = {
    {"the song whole", 0, 0, 0, true, false, 0, false, 0},
    {"a gap of silence, the song going on where it stopped", 50000, 50000, 800, true, false, 1,
     false, 0},
    {"a gap of silence with 300 frames lost across it", 50000, 50300, 800, true, false, 1, false,
     300},
    {"other sound, then the song where it stopped", 50000, 50000, 600, false, false, 1, true, 0},
    {"other sound in place of 2000 song frames", 50000, 52000, 2000, false, false, 1, true, 2000},
    {"other sound, then 400 song frames heard again", 50000, 49600, 300, false, false, 1, true,
     -400},
    {"other sound, the song back only 2.5 s further on", 20000, 20000 + 110250, 500, false, true, 0,
     false, 0},
};

TEST(SongInRecording, FindsTheSongAndTellsGapsAlteredStretchesAndFaultsApart) {
    const std::vector<int16_t> song = made_up_song();
    for (const Case& c : cases) {
        const SongInRecording found =
            find_song(recorded(song, c.cut_from, c.cut_to, c.inserted, c.silence), song);
        ASSERT_TRUE(found.found) << c.what;
        EXPECT_EQ(found.lead_frames, 1000) << c.what;
        EXPECT_EQ(found.corrupt, c.corrupt) << c.what;
        if (c.corrupt) {
            EXPECT_EQ(found.corrupt_at, c.cut_from) << c.what;
            continue;
        }
        EXPECT_EQ(found.frames_matched, song_frames) << c.what;
        ASSERT_EQ(found.gaps.size(), c.gaps) << c.what;
        if (c.gaps == 0) continue;
        const SongInRecording::Gap& g = found.gaps[0];
        EXPECT_EQ(g.altered, c.altered) << c.what;
        EXPECT_EQ(g.song_frame, c.cut_from) << c.what;
        EXPECT_EQ(g.recording_frame, 1000 + c.cut_from) << c.what;
        EXPECT_EQ(g.frames, c.inserted) << c.what;
        EXPECT_EQ(g.frames_lost, c.frames_lost) << c.what;
    }
}

}  // namespace
