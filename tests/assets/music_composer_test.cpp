// The music composer's parts: its own arithmetic against closed formulas, the
// score's text form, the refusal of effects that move the clock, the pattern
// packing read back by the tests' own reader, and an instrument's tuning.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "tests/support/xm_reader.h"
#include "tools/music_composer/instrument_builder.h"
#include "tools/music_composer/pace_check.h"
#include "tools/music_composer/score.h"
#include "tools/music_composer/synth_math.h"
#include "tools/music_composer/xm_writer.h"

namespace {

// sine_turns takes its angle in whole turns: a quarter turn is 90°, 1/12 turn is 30° with sine
// 0.5.
TEST(ComposerMath, SineMatchesItsExactValuesAndTheLibrary) {
    EXPECT_EQ(sine_turns(0.0), 0.0);
    EXPECT_DOUBLE_EQ(sine_turns(0.25), 1.0);
    EXPECT_DOUBLE_EQ(sine_turns(0.75), -1.0);
    EXPECT_NEAR(sine_turns(1.0 / 12.0), 0.5, 1e-15);
    EXPECT_NEAR(sine_turns(-1.0 / 12.0), -0.5, 1e-15);
    EXPECT_NEAR(sine_turns(0.125), std::sqrt(0.5), 1e-15);
    for (int i = -1000; i <= 1000; ++i) {
        const double turns = i * 0.0137;
        // The angles run from -13.7 to 13.7 turns, so the check also covers arguments far from
        // zero.
        ASSERT_NEAR(sine_turns(turns), std::sin(2.0 * synth_pi * turns), 1e-13) << turns;
    }
}

TEST(ComposerMath, PowersOfTwoAndTheirLogarithm) {
    double power = 1.0 / 1024.0;
    // Powers of two are exact in a double, so integer exponents from -10 to 10 are compared with
    // EXPECT_EQ, not within a tolerance.
    for (int k = -10; k <= 10; ++k, power *= 2.0) EXPECT_EQ(exp2_own(k), power) << k;
    EXPECT_NEAR(exp2_own(0.5), std::sqrt(2.0), 1e-15);
    EXPECT_NEAR(exp2_own(-1.0 / 12.0) * exp2_own(1.0 / 12.0), 1.0, 1e-15);
    // x grows by a factor of 1.37 from 0.01 up to just under 100.
    for (double x = 0.01; x < 100.0; x *= 1.37) EXPECT_NEAR(log2_own(x), std::log2(x), 1e-13) << x;
    EXPECT_NEAR(decay(0.3, 0.1), std::exp(-3.0), 1e-15);
    // A-4 is 440 Hz and every octave doubles; C-4 plays 8363 Hz at relative note 0.
    EXPECT_EQ(note_frequency(58), 440.0);
    // Note 70 is 12 notes above note 58, one octave, so the frequency doubles to 880 Hz.
    EXPECT_EQ(note_frequency(70), 880.0);
    // Note 49 lies 9 semitones below note 58: 440 × 2^(-9/12) ≈ 261.63 Hz.
    EXPECT_NEAR(note_frequency(49), 261.6255653005986, 1e-12);
    EXPECT_EQ(rate_for(0), 8363.0);
    // Twelve semitones up doubles the 8363 Hz rate to 16726 Hz.
    EXPECT_EQ(rate_for(12), 16726.0);
}

// Writes a score file into the build tree and parses it (instrument lines first).
bool parse_text(const std::string& name, const std::string& text, Score& score) {
    const std::string path = std::string(QUORVEL_BINARY_DIR) + "/" + name + ".score";
    FILE* f = std::fopen(path.c_str(), "w");
    if (!f) return false;
    std::fputs(text.c_str(), f);
    std::fclose(f);
    // Reset first, so a Score reused between calls carries nothing over from an earlier parse.
    score = Score{};
    return parse_score({path}, score);
}

// Prepended to every score, so phrases can name "kick" and "lead" and each refused case fails on
// its own body alone.
const char* instruments =
    "instrument 1 kick kind=kick\n"
    "instrument 2 lead kind=tone base=C-5\n";

TEST(ComposerScore, PhrasesExpandWithTheirModifiers) {
    Score s;
    const std::string text = std::string(instruments) +
                             "title \"test tune\"\n"
                             "phrase beat kick\n"
                             "x . x:20 x@lead # a comment\n"
                             "end\n"
                             "phrase line lead\n"
                             "C-5 .*2 C#5:10:A04 ^ .:d2:102 _2\n"
                             "end\n"
                             "pattern 0\n"
                             "0 beat\n"
                             "1 line+12 line-1>2~30 _48\n"
                             "end\n"
                             "order 0 0\n";
    ASSERT_TRUE(parse_text("modifiers", text, s));
    EXPECT_EQ(s.title, "test tune");
    ASSERT_EQ(s.patterns.size(), 1u);
    EXPECT_EQ(s.orders, (std::vector<int>{0, 0}));
    const Pattern& p = s.patterns[0];
    // Channel 0: a four-row phrase repeated over the 64 rows.
    for (int row = 0; row < 64; row += 4) {
        // A bare "x" writes note 49, and "." leaves its row empty.
        EXPECT_EQ(p.cells[row][0].note, 49);
        EXPECT_EQ(p.cells[row][0].instrument, 1);
        EXPECT_EQ(p.cells[row + 1][0].note, 0);
        // The volume suffix is read as hexadecimal and added to 0x10: ":20" becomes 0x30.
        EXPECT_EQ(p.cells[row + 2][0].volume, 0x10 + 0x20);
        EXPECT_EQ(p.cells[row + 3][0].instrument, 2);
    }
    // Channel 1: "line" an octave up, then a semitone down, two rows late, at volume 30.
    const struct {
        int row, note, instrument, volume, effect, param;
    } expected[] = {
        {0, 73, 2, 0, 0, 0},  {1, 0, 0, 0, 0, 0},        {3, 74, 2, 0x20, 0x0A, 0x04},
        {4, 97, 0, 0, 0, 0},  {5, 0, 0, 0x62, 1, 0x02},  {6, 0, 0, 0, 0, 0},
        {8, 0, 0, 0, 0, 0},   {10, 60, 2, 0x40, 0, 0},   {13, 61, 2, 0x40, 0x0A, 0x04},
        {14, 97, 0, 0, 0, 0}, {15, 0, 0, 0x62, 1, 0x02}, {16, 0, 0, 0, 0, 0},
    };
    for (const auto& e : expected) {
        const Cell& c = p.cells[e.row][1];
        EXPECT_EQ(c.note, e.note) << "row " << e.row;
        EXPECT_EQ(c.instrument, e.instrument) << "row " << e.row;
        EXPECT_EQ(c.volume, e.volume) << "row " << e.row;
        EXPECT_EQ(c.effect, e.effect) << "row " << e.row;
        EXPECT_EQ(c.param, e.param) << "row " << e.row;
    }
    // The phrase's last row was pushed out by the delay; the rest after it is empty.
    for (int row = 16; row < 64; ++row) EXPECT_EQ(p.cells[row][1].note, 0) << "row " << row;
}

TEST(ComposerScore, RefusesWhatItCannotRead) {
    const struct {
        const char* what;
        const char* body;
    } cases[] = {
        {"a bad note", "phrase a kick\nH-4\nend\n"},
        {"a volume above 40", "phrase a kick\nx:41\nend\n"},
        {"an unknown instrument", "phrase a nothing\nx\nend\n"},
        {"an unknown phrase", "pattern 0\n0 missing\nend\n"},
        {"rows that do not divide 64", "phrase a kick\nx . .\nend\npattern 0\n0 a\nend\n"},
        {"a channel out of range", "phrase a kick\nx\nend\npattern 0\n10 a\nend\n"},
        {"a transposition off the keyboard", "phrase a lead\nB-7\nend\npattern 0\n0 a+1\nend\n"},
        {"a missing end", "phrase a kick\nx\n"},
        {"a pattern that is never written", "phrase a kick\nx\nend\npattern 1\n0 a\nend\n"},
        {"an order naming a missing pattern",
         "phrase a kick\nx\nend\npattern 0\n0 a\nend\norder 0 1\n"},
    };
    for (const auto& c : cases) {
        Score s;
        EXPECT_FALSE(parse_text("refused", std::string(instruments) + c.body, s)) << c.what;
    }
}

TEST(ComposerPace, RefusesEveryEffectThatMovesTheClock) {
    const struct {
        uint8_t effect, param;
        bool allowed;
    } cases[] = {
        {0x0F, 0x06, false}, {0x0F, 0x00, false}, {0x0B, 0x00, false}, {0x0D, 0x00, false},
        {0x0E, 0x60, false}, {0x0E, 0x63, false}, {0x0E, 0xE2, false}, {0x0A, 0x0F, true},
        {0x01, 0x02, true},  {0x0E, 0x91, true},  {0x0E, 0xC3, true},  {0x0C, 0x20, true},
    };
    for (const auto& c : cases) {
        Score s;
        s.patterns.resize(1);
        // One cell in an otherwise empty pattern; the last two fields set are the effect and its
        // parameter.
        s.patterns[0].cells[37][6] = Cell{0, 0, 0, c.effect, c.param};
        EXPECT_EQ(check_pace(s), c.allowed) << std::hex << int(c.effect) << " " << int(c.param);
    }
}

TEST(ComposerXm, PatternsReadBackCellForCell) {
    Score s;
    s.title = "round trip";
    s.patterns.resize(2);
    s.orders = {1, 0, 1};
    // Every combination of present fields, spread over the cells.
    for (int row = 0; row < score_rows; ++row) {
        for (int ch = 0; ch < score_channels; ++ch) {
            // k runs through 0 to 31, one bit for each of note, instrument, volume, effect and
            // param, so the packed pattern meets every combination of present and absent fields.
            const int k = (row * score_channels + ch) % 32;
            Cell& c = s.patterns[1].cells[row][ch];
            // Notes stay within 1 to 97 and volumes within 0x10 to 0x50; pattern 0 stays all
            // empty.
            c.note = k & 1 ? static_cast<uint8_t>(1 + (row + ch) % 97) : 0;
            c.instrument = k & 2 ? 1 : 0;
            c.volume = k & 4 ? static_cast<uint8_t>(0x10 + row % 0x41) : 0;
            c.effect = k & 8 ? static_cast<uint8_t>(1 + ch) : 0;
            c.param = k & 16 ? static_cast<uint8_t>(row * 3 + 1) : 0;
        }
    }
    ComposedInstrument in;
    in.name = "one";
    in.pcm = {0, 1000, -32768, 32767, -5};
    in.loop_start = 1;
    in.loop_length = 3;
    in.envelope = {{0, 0}, {10, 64}};
    in.sustain_point = 1;
    in.relative_note = -12;
    in.finetune = -7;
    const std::vector<uint8_t> bytes = write_xm(s, {in});
    XmModule m;
    std::string error;
    ASSERT_TRUE(read_xm(bytes.data(), bytes.size(), m, error)) << error;
    // The reader must consume the writer's buffer exactly, with no bytes left over.
    EXPECT_EQ(m.bytes_read, bytes.size());
    EXPECT_EQ(m.title, "round trip");
    EXPECT_EQ(m.version, 0x0104);
    EXPECT_EQ(m.channels, score_channels);
    EXPECT_EQ(m.restart, 0);
    EXPECT_EQ(m.speed, 6);
    EXPECT_EQ(m.tempo, 125);
    EXPECT_EQ(m.orders, (std::vector<uint8_t>{1, 0, 1}));
    ASSERT_EQ(m.patterns.size(), 2u);
    for (int p = 0; p < 2; ++p) {
        for (int row = 0; row < score_rows; ++row) {
            for (int ch = 0; ch < score_channels; ++ch) {
                const Cell& w = s.patterns[static_cast<size_t>(p)].cells[row][ch];
                const XmCell& r = m.patterns[static_cast<size_t>(p)].at(row, ch, score_channels);
                ASSERT_EQ(w.note, r.note) << p << " " << row << " " << ch;
                ASSERT_EQ(w.instrument, r.instrument) << p << " " << row << " " << ch;
                ASSERT_EQ(w.volume, r.volume) << p << " " << row << " " << ch;
                ASSERT_EQ(w.effect, r.effect) << p << " " << row << " " << ch;
                ASSERT_EQ(w.param, r.param) << p << " " << row << " " << ch;
            }
        }
    }
    ASSERT_EQ(m.instruments.size(), 1u);
    const ComposedInstrument& written = in;
    const XmSample& read = m.instruments[0].samples.at(0);
    EXPECT_EQ(read.pcm, written.pcm);
    EXPECT_TRUE(read.sixteen_bit);
    // The sample is 16-bit, so lengths are stored in bytes: 5 values give 10, loop start 1 gives 2
    // and loop length 3 gives 6.
    EXPECT_EQ(read.length, 10u);
    EXPECT_EQ(read.loop_start, 2u);
    EXPECT_EQ(read.loop_length, 6u);
    EXPECT_EQ(read.type & 3, 1);  // forward loop
    EXPECT_EQ(read.relative_note, -12);
    EXPECT_EQ(read.finetune, -7);
    ASSERT_EQ(m.instruments[0].volume_envelope.size(), 2u);
    EXPECT_EQ(m.instruments[0].volume_envelope[1].tick, 10);
    EXPECT_EQ(m.instruments[0].volume_envelope[1].level, 64);
    EXPECT_EQ(m.instruments[0].volume_type, 3);  // on, with sustain
    EXPECT_EQ(m.instruments[0].volume_sustain, 1);
}

// A looped tone holds a whole number of cycles, which bends its pitch; the
// relative note and finetune must bring its base note back to the wanted pitch.
TEST(ComposerInstrument, ALoopedToneIsTunedToItsBaseNote) {
    const struct {
        const char* base;
        int rate, loop, note;
    } cases[] = {
        {"C-5", 12, 4096, 61}, {"C-2", 12, 2048, 25}, {"A-3", 7, 8192, 46}, {"E-4", 19, 1000, 53}};
    for (const auto& c : cases) {
        InstrumentRecipe r;
        r.number = 1;
        r.name = "t";
        r.kind = "tone";
        r.params = {
            {"base", c.base}, {"rate", std::to_string(c.rate)}, {"loop", std::to_string(c.loop)}};
        ComposedInstrument out;
        ASSERT_TRUE(build_instrument(r, out)) << c.base;
        EXPECT_EQ(out.pcm.size(), static_cast<size_t>(c.loop));
        EXPECT_EQ(out.loop_length, static_cast<uint32_t>(c.loop));
        // Playback rate of the base note with the linear table, and the
        // frequency of the loop's whole cycles at that rate.
        const double rate =
            8363.0 * std::pow(2.0, (c.note - 49 + out.relative_note + out.finetune / 128.0) / 12.0);
        const double wanted = 440.0 * std::pow(2.0, (c.note - 58) / 12.0);
        const double cycles =
            std::floor(wanted * c.loop / (8363.0 * std::pow(2.0, c.rate / 12.0)) + 0.5);
        const double heard = cycles * rate / c.loop;
        // The tolerance is 100/128 cents, one finetune step.
        EXPECT_NEAR(1200.0 * std::log2(heard / wanted), 0.0, 100.0 / 128.0)
            << c.base << " in cents";
    }
}

// A looped noise shorter than its 20 ms cross-fade: the fade spans the whole
// loop instead of reaching before its start (under ASan, a write out of bounds).
TEST(ComposerInstrument, ANoiseLoopShorterThanItsCrossFadeStaysWithinItself) {
    for (const char* len : {"1", "5", "19", "20", "40"}) {
        InstrumentRecipe r;
        r.number = 2;
        r.name = "short";
        r.kind = "noise";
        r.params = {{"len", len}, {"rate", "12"}};
        ComposedInstrument out;
        ASSERT_TRUE(build_instrument(r, out)) << len << " ms";
        // 16,726 Hz at rate 12: the loop is the whole sample.
        const size_t samples = static_cast<size_t>(std::atof(len) * 8363.0 * 2.0 / 1000.0);
        EXPECT_EQ(out.pcm.size(), samples) << len << " ms";
        EXPECT_EQ(out.loop_length, static_cast<uint32_t>(samples)) << len << " ms";
    }
}

TEST(ComposerInstrument, RefusesARecipeThatCannotSound) {
    InstrumentRecipe r;
    r.number = 3;
    r.name = "broken";
    r.kind = "kick";
    // Each assignment replaces the whole parameter map, and out is reused, so every refusal
    // depends on that recipe alone.
    r.params = {{"len", "0"}};
    ComposedInstrument out;
    EXPECT_FALSE(build_instrument(r, out));
    r.kind = "tone";
    r.params = {{"loop", "0"}};
    EXPECT_FALSE(build_instrument(r, out)) << "a loop of no samples";
    r.kind = "noise";
    r.params = {{"len", "0"}};
    EXPECT_FALSE(build_instrument(r, out)) << "noise of no length";
    r.kind = "pluck";
    r.params = {{"len", "-5"}};
    EXPECT_FALSE(build_instrument(r, out)) << "a negative length";
    // A kind the builder does not know must be refused.
    r.kind = "theremin";
    r.params = {};
    EXPECT_FALSE(build_instrument(r, out));
    r.kind = "tone";
    // Envelope points are tick:level pairs; 80 exceeds the highest level, 64.
    r.params = {{"env", "0:0,5:80"}};
    EXPECT_FALSE(build_instrument(r, out)) << "envelope level above 64";
}

}  // namespace
