// The embedded music module "#103": its shape as the timeline relies on it,
// read with our own XM reader, and its sound as libopenmpt renders it.
#include <gtest/gtest.h>

#include <libopenmpt/libopenmpt.hpp>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "platform/resources.h"
#include "tests/support/xm_reader.h"
#include "tools/music_report/accent_band.h"

namespace {

// Every pattern is checked below to have 64 rows, which is what lets a song position be counted as
// one absolute row number, order times 64 plus row.
constexpr int rows_per_order = 64;
constexpr int order_count = 24;
// Tempo 125 makes a tick 2.5 / 125 = 20 ms, and speed 6 makes a row 120 ms, so 44,100 × 0.12 gives
// 5292 frames; this holds only while render_rate, speed and tempo stay as checked here.
constexpr int frames_per_row = 5292;  // 44,100 Hz x 6 ticks x 2.5 / 125 BPM
constexpr int render_rate = 44100;

// For example, at(2, 0) = 128, at(11, 52) = 756, at(19, 56) = 1272 and at(24, 0) = 1536, the row
// just past the song.
constexpr int at(int order, int row) { return order * rows_per_order + row; }

// Rows on which the sphere jolts: (row AND 7) = 4 in orders 2..7 and from
// (11,52) up to the outro at (19,56).
bool in_beat(int absolute_row) {
    // Both ranges are half-open, so the beat covers absolute rows 128 to 511 and 756 to 1271.
    return (absolute_row >= at(2, 0) && absolute_row < at(8, 0)) ||
           (absolute_row >= at(11, 52) && absolute_row < at(19, 56));
}
// % binds tighter than &, so this is (row % 64) & 7; that gives rows 4, 12, ..., 60 of each order,
// eight a pattern.
bool accent_row(int absolute_row) { return (absolute_row % rows_per_order & 7) == 4; }

// A missing resource gives an empty vector, which callers test before parsing or rendering.
std::vector<uint8_t> module_bytes() {
    const ResourceBytes r = find_resource("#103", "RAW");
    if (!r.data) return {};
    return std::vector<uint8_t>(r.data, r.data + r.size);
}

// The module is parsed once, on first use. A failed read is reported only in the test that first
// calls this, and later calls return the same object without reading again.
const XmModule& module() {
    static XmModule m;
    static const bool read = [] {
        const std::vector<uint8_t> bytes = module_bytes();
        std::string error;
        const bool ok = read_xm(bytes.data(), bytes.size(), m, error);
        if (!ok) ADD_FAILURE() << "the module does not read: " << error;
        return ok;
    }();
    (void)read;
    return m;
}

TEST(MusicModule, HasTheShapeTheTimelineCountsOn) {
    const std::vector<uint8_t> bytes = module_bytes();
    ASSERT_FALSE(bytes.empty()) << "no resource #103";
    // The module must stay under 200 KiB.
    EXPECT_LT(bytes.size(), 200u * 1024u);
    const XmModule& m = module();
    // A count equal to the resource size means no bytes follow the last sample.
    EXPECT_EQ(m.bytes_read, bytes.size()) << "bytes left after the last sample";
    EXPECT_EQ(m.version, 0x0104);
    EXPECT_EQ(m.channels, 10);
    EXPECT_EQ(m.song_length, order_count);
    EXPECT_EQ(m.restart, 0);
    EXPECT_EQ(m.pattern_count, 20);
    EXPECT_EQ(m.instrument_count, 16);
    EXPECT_EQ(m.speed, 6);
    EXPECT_EQ(m.tempo, 125);
    for (size_t p = 0; p < m.patterns.size(); ++p)
        EXPECT_EQ(m.patterns[p].rows, rows_per_order) << "pattern " << p;
    // Each pattern must be reached by some order; the ASSERT_LT keeps an out-of-range order from
    // indexing past used.
    std::vector<bool> used(m.pattern_count, false);
    for (uint8_t p : m.orders) {
        ASSERT_LT(p, m.pattern_count);
        used[p] = true;
    }
    for (size_t p = 0; p < used.size(); ++p)
        EXPECT_TRUE(used[p]) << "pattern " << p << " is never played";
}

// Speed or tempo changes (Fxx), position jumps (Bxx), pattern breaks (Dxx),
// pattern loops (E6x) and pattern delays (EEx) would all move the intro's
// clock; the volume column must hold nothing undefined either.
TEST(MusicModule, NoEffectMovesTheClock) {
    const XmModule& m = module();
    for (size_t p = 0; p < m.patterns.size(); ++p) {
        const XmPattern& pattern = m.patterns[p];
        for (int row = 0; row < pattern.rows; ++row) {
            for (int ch = 0; ch < m.channels; ++ch) {
                const XmCell& c = pattern.at(row, ch, m.channels);
                // For effect E, the high nibble of the parameter picks the sub-command, so E6x and
                // EEx are told apart here.
                const uint8_t sub = c.param >> 4;
                const bool forbidden = c.effect == 0x0F || c.effect == 0x0B || c.effect == 0x0D ||
                                       (c.effect == 0x0E && (sub == 0x6 || sub == 0xE));
                EXPECT_FALSE(forbidden)
                    << "pattern " << p << " row " << row << " channel " << ch << ": effect "
                    << std::hex << int(c.effect) << " " << int(c.param);
                // 0 is an empty volume column, 0x10 to 0x50 sets volume 0 to 64, and 0x60 and up
                // are volume-column effects; 0x01 to 0x0F and 0x51 to 0x5F are the bytes rejected.
                const bool defined_volume =
                    c.volume == 0 || (c.volume >= 0x10 && c.volume <= 0x50) || c.volume >= 0x60;
                EXPECT_TRUE(defined_volume) << "pattern " << p << " row " << row << " channel "
                                            << ch << ": volume byte " << std::hex << int(c.volume);
                // 35 is the last effect the XM letters 0 to 9 and A to Z can name.
                EXPECT_LE(c.effect, 35) << "pattern " << p << " row " << row << " channel " << ch;
            }
        }
    }
}

TEST(MusicModule, EveryNotePlaysAnInstrumentThatHasSound) {
    const XmModule& m = module();
    // Instrument numbers in cells start at 1, with 0 meaning none, so the vector has one extra
    // slot and is indexed directly.
    std::vector<bool> played(m.instrument_count + 1, false);
    for (const XmPattern& pattern : m.patterns) {
        for (const XmCell& c : pattern.cells) {
            // Notes 1 to 96 are pitches, 97 is key-off and 0 is empty, so only 1 to 96 need an
            // instrument.
            EXPECT_LE(c.note, 97);
            EXPECT_LE(c.instrument, m.instrument_count);
            if (c.note >= 1 && c.note <= 96) {
                EXPECT_NE(c.instrument, 0);
                // The bound guard keeps an out-of-range number, already flagged above, from
                // writing past played.
                if (c.instrument <= m.instrument_count) played[c.instrument] = true;
            }
        }
    }
    for (int i = 1; i <= m.instrument_count; ++i) {
        // The instruments vector is zero-based while instrument numbers start at 1.
        const XmInstrument& in = m.instruments[static_cast<size_t>(i - 1)];
        EXPECT_TRUE(played[static_cast<size_t>(i)]) << "instrument " << i << " is never played";
        ASSERT_EQ(in.samples.size(), 1u) << "instrument " << i;
        const XmSample& s = in.samples[0];
        EXPECT_FALSE(s.pcm.empty()) << "instrument " << i;
        EXPECT_LE(s.loop_start + s.loop_length, s.length) << "instrument " << i;
        int16_t peak = 0;
        for (int16_t v : s.pcm) peak = std::max<int16_t>(peak, static_cast<int16_t>(std::abs(v)));
        // Both thresholds are about 9% of full scale: 3000 / 32768 ≈ 0.092 for 16-bit and 12 / 128
        // ≈ 0.094 for 8-bit.
        EXPECT_GT(peak, s.sixteen_bit ? 3000 : 12) << "instrument " << i << " is (nearly) silent";
    }
}

// libopenmpt must see the same counts as our reader. The duration tolerance of 0.12 s is one row.
TEST(MusicModule, LibopenmptPlaysItForTheLengthOfTheShow) {
    const std::vector<uint8_t> bytes = module_bytes();
    ASSERT_FALSE(bytes.empty());
    openmpt::module mod(bytes);
    EXPECT_EQ(mod.get_num_orders(), order_count);
    EXPECT_EQ(mod.get_num_channels(), 10);
    EXPECT_EQ(mod.get_num_patterns(), 20);
    EXPECT_EQ(mod.get_num_instruments(), 16);
    // 24 orders x 64 rows x 120 ms.
    EXPECT_NEAR(mod.get_duration_seconds(), 184.32, 0.12);
}

// The whole song rendered once, as libopenmpt plays it by default, with the
// position it reports after every row's worth of frames.
struct Render {
    std::vector<float> stereo;            // interleaved left, right
    std::vector<int> position_after_row;  // order * 64 + row, as reported
};

// The song is rendered once, one row's worth of frames per call, until libopenmpt returns no
// frames; every MusicRender test shares the result. The position is pushed after each call,
// including a short last one.
const Render& render() {
    static Render r;
    static const bool done = [] {
        openmpt::module mod(module_bytes());
        std::vector<float> chunk(2 * frames_per_row);
        for (;;) {
            const size_t got =
                mod.read_interleaved_stereo(render_rate, frames_per_row, chunk.data());
            if (got == 0) break;
            // Only the frames actually returned are kept, so a short final chunk adds no leftover
            // samples from the previous row.
            r.stereo.insert(r.stereo.end(), chunk.begin(),
                            chunk.begin() + static_cast<long>(2 * got));
            r.position_after_row.push_back(mod.get_current_order() * rows_per_order +
                                           mod.get_current_row());
        }
        return true;
    }();
    (void)done;
    return r;
}

// With a row's worth of frames rendered at a time, the position reported
// after the k-th call is row k: one row each 120 ms, straight through.
TEST(MusicRender, RowsFollowEachOtherEvery120Milliseconds) {
    const Render& r = render();
    // At least 1536 positions are needed, one for each row of the 24 orders.
    ASSERT_GE(r.position_after_row.size(), static_cast<size_t>(at(order_count, 0)));
    for (int k = 0; k < at(order_count, 0); ++k) {
        ASSERT_EQ(r.position_after_row[static_cast<size_t>(k)], k)
            << "after " << k + 1 << " rows of frames the position is not (" << k / rows_per_order
            << "," << k % rows_per_order << ")";
    }
}

TEST(MusicRender, PeakStaysAtOrBelowMinusOneDbfs) {
    const Render& r = render();
    ASSERT_FALSE(r.stereo.empty());
    float peak = 0;
    size_t where = 0;
    for (size_t i = 0; i < r.stereo.size(); ++i) {
        if (std::fabs(r.stereo[i]) > peak) {
            peak = std::fabs(r.stereo[i]);
            where = i / 2;
        }
    }
    // The limits are 10^(-1/20) ≈ 0.891 and 10^(-12/20) ≈ 0.251. where counts frames, since each
    // frame holds two floats, so dividing by 5292 names the row.
    EXPECT_LE(peak, std::pow(10.0, -1.0 / 20.0)) << "at row " << where / frames_per_row;
    EXPECT_GT(peak, std::pow(10.0, -12.0 / 20.0)) << "the song is far too quiet";
}

struct Onset {
    double over_before_db;  // first 20 ms of the row against the 20 ms before it
    double over_odd_db;     // against the first 20 ms of the louder odd neighbour row
};

// window is 44100 / 50 = 882 frames, or 20 ms. An accent row has (row & 7) = 4, so the rows either
// side (3 and 5) are odd ones. The 1e-12 floor keeps the logarithm finite when a band is silent.
// Callers start at order 2, so start - frames_per_row is never below zero.
Onset onset(const std::vector<double>& high, int absolute_row) {
    const long window = render_rate / 50;
    const long start = static_cast<long>(absolute_row) * frames_per_row;
    const double now = band_energy(high, start, window);
    const double before = band_energy(high, start - window, window);
    const double odd = std::max(band_energy(high, start - frames_per_row, window),
                                band_energy(high, start + frames_per_row, window));
    return Onset{10.0 * std::log10(now / std::max(before, 1e-12)),
                 10.0 * std::log10(now / std::max(odd, 1e-12))};
}

// 6 dB is about 4 times the energy of the 20 ms before, and 2 dB about 1.58 times the louder odd
// neighbour.
bool is_accent(const Onset& o) { return o.over_before_db >= 6.0 && o.over_odd_db >= 2.0; }

TEST(MusicRender, EveryAccentRowOfTheBeatHasAClearTransient) {
    const std::vector<double> high = accent_band(render().stereo, render_rate);
    // The render may come up to one row short of 1536 rows.
    ASSERT_GE(high.size(),
              static_cast<size_t>(at(order_count, 0)) * frames_per_row - frames_per_row);
    int checked = 0;
    // Rows from (8,0) to (11,51) fall in the range but are skipped by in_beat.
    for (int row = at(2, 0); row < at(19, 56); ++row) {
        if (!in_beat(row) || !accent_row(row)) continue;
        const Onset o = onset(high, row);
        ++checked;
        EXPECT_TRUE(is_accent(o)) << "(" << row / rows_per_order << "," << row % rows_per_order
                                  << "): " << o.over_before_db << " dB over the 20 ms before, "
                                  << o.over_odd_db << " dB over the odd rows";
    }
    // 48 + 2 + 56 + 7 = 113 rows; order 19 contributes rows 4, 12, 20, 28, 36, 44 and 52.
    EXPECT_EQ(checked, 6 * 8 + 2 + 7 * 8 +
                           7);  // orders 2-7, (11,52) and (11,60), orders 12-18, order 19 to row 52
}

TEST(MusicRender, TheBreakdownCarriesNoAccent) {
    const std::vector<double> high = accent_band(render().stereo, render_rate);
    // This covers the 244 rows from 512 to 755, where in_beat is false.
    for (int row = at(8, 0); row < at(11, 52); ++row) {
        if (!accent_row(row)) continue;
        const Onset o = onset(high, row);
        EXPECT_FALSE(is_accent(o))
            << "(" << row / rows_per_order << "," << row % rows_per_order << ")";
    }
}

// Both channels are averaged together as interleaved floats, so the row boundaries are row × 5292
// × 2. The end is clamped to the render, and the 1e-20 floor puts pure silence at -200 dB.
double rms_db(const std::vector<float>& stereo, int first_row, int end_row) {
    double sum = 0;
    const size_t begin = static_cast<size_t>(first_row) * frames_per_row * 2;
    const size_t end = std::min(stereo.size(), static_cast<size_t>(end_row) * frames_per_row * 2);
    for (size_t i = begin; i < end; ++i) sum += static_cast<double>(stereo[i]) * stereo[i];
    return 10.0 * std::log10(std::max(sum / static_cast<double>(end - begin), 1e-20));
}

TEST(MusicRender, LoudnessHoldsFromSectionToSection) {
    const std::vector<float>& s = render().stereo;
    struct Section {
        const char* name;
        int first, end;
    };
    const Section steady[] = {
        {"beat", at(2, 0), at(8, 0)},
        {"breakdown", at(8, 0), at(11, 52)},
        {"main theme", at(12, 0), at(19, 56)},
        {"outro", at(19, 56), at(22, 0)},
    };
    // The beat section is the reference, so its own comparison passes trivially. Rows (11,52) to
    // (11,63) fall in no section.
    const double beat = rms_db(s, steady[0].first, steady[0].end);
    for (const Section& section : steady) {
        EXPECT_NEAR(rms_db(s, section.first, section.end), beat, 3.0) << section.name;
    }
    // The opening starts quieter and the end dies away to silence on the last row.
    EXPECT_LT(rms_db(s, at(0, 0), at(1, 0)), beat - 3.0);
    EXPECT_LT(rms_db(s, at(23, 0), at(24, 0)), beat - 3.0);
    // Below -60 dB means the last 120 ms is effectively silent.
    EXPECT_LT(rms_db(s, at(23, 63), at(24, 0)), -60.0);
}

}  // namespace
