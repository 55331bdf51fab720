// The tests' own XM reader, checked on the small module that the player tests
// write and on hand-made patterns: packed and plain cells, empty patterns,
// and data that ends too early or runs too long.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/support/tiny_xm.h"
#include "tests/support/xm_reader.h"

namespace {

// Values are written little-endian, low byte first; put32(276) gives 14 01 00 00.
void put8(std::vector<uint8_t>& out, uint32_t v) { out.push_back(static_cast<uint8_t>(v)); }
void put16(std::vector<uint8_t>& out, uint32_t v) {
    put8(out, v);
    put8(out, v >> 8);
}
void put32(std::vector<uint8_t>& out, uint32_t v) {
    put16(out, v);
    put16(out, v >> 16);
}

// A module of two channels, no instruments and one pattern of `rows` rows
// whose packed data is `cells` as given.
std::vector<uint8_t> one_pattern(uint16_t rows, const std::vector<uint8_t>& cells) {
    // The header takes 17 + 20 + 1 + 20 + 2 = 60 bytes before its size field. 276 counts from that
    // field: 4 for the field itself, 8 two-byte fields (16) and the 256-byte order table.
    std::vector<uint8_t> out;
    for (const char* c = "Extended Module: "; *c; ++c) put8(out, static_cast<uint8_t>(*c));
    out.insert(out.end(), 20, 0);  // title
    put8(out, 0x1A);
    out.insert(out.end(), 20, ' ');  // tracker
    put16(out, 0x0104);
    put32(out, 276);
    put16(out, 1);  // one order
    put16(out, 0);
    put16(out, 2);  // channels
    put16(out, 1);  // patterns
    put16(out, 0);  // instruments
    put16(out, 1);
    put16(out, 6);
    put16(out, 125);
    // The zeroed order table makes the single order play pattern 0.
    out.insert(out.end(), 256, 0);
    // A pattern header is 9 bytes: length 4, packing type 1, rows 2, data size 2.
    put32(out, 9);
    put8(out, 0);
    put16(out, rows);
    put16(out, static_cast<uint32_t>(cells.size()));
    for (uint8_t c : cells) out.push_back(c);
    return out;
}

TEST(XmReader, ReadsTheTinyModuleOfThePlayerTests) {
    // The expectations below take five orders, in the sequence 0 1 0 1 0, and two patterns from
    // this build.
    const std::vector<uint8_t> bytes = build_tiny_xm(TinyXmOptions{5, 2});
    XmModule m;
    std::string error;
    ASSERT_TRUE(read_xm(bytes.data(), bytes.size(), m, error)) << error;
    EXPECT_EQ(m.bytes_read, bytes.size());
    EXPECT_EQ(m.title, "tiny test module");
    EXPECT_EQ(m.version, 0x0104);
    EXPECT_EQ(m.song_length, 5);
    EXPECT_EQ(m.channels, 2);
    EXPECT_EQ(m.pattern_count, 2);
    EXPECT_EQ(m.speed, 6);
    EXPECT_EQ(m.tempo, 125);
    EXPECT_EQ(m.orders, (std::vector<uint8_t>{0, 1, 0, 1, 0}));
    ASSERT_EQ(m.patterns.size(), 2u);
    for (const XmPattern& p : m.patterns) {
        ASSERT_EQ(p.rows, 64);
        for (int row = 0; row < 64; ++row) {
            const XmCell& beat = p.at(row, 0, 2);
            const XmCell& bass = p.at(row, 1, 2);
            // Channel 0 strikes on rows 4, 12, ..., 60, the same accent positions as the real
            // module's beat.
            EXPECT_EQ(beat.note, (row & 7) == 4 ? 49 : 0) << "row " << row;
            EXPECT_EQ(beat.instrument, (row & 7) == 4 ? 1 : 0) << "row " << row;
            EXPECT_EQ(bass.note, row == 0 ? 37 : 0) << "row " << row;
            EXPECT_EQ(
                beat.volume | beat.effect | beat.param | bass.volume | bass.effect | bass.param, 0);
        }
    }
    ASSERT_EQ(m.instruments.size(), 1u);
    ASSERT_EQ(m.instruments[0].samples.size(), 1u);
    const XmSample& s = m.instruments[0].samples[0];
    EXPECT_EQ(m.instruments[0].name, "strike");
    EXPECT_FALSE(s.sixteen_bit);
    EXPECT_EQ(s.volume, 64);
    EXPECT_EQ(s.panning, 128);
    // The deltas decode to the builder's decaying noise, value for value.
    ASSERT_EQ(s.pcm.size(), 1600u);
    // This replays the builder's generator: bits 16 to 23 of each state are centred to -128..127
    // and scaled by a linear fade, full at i = 0 and half at i = 800, so any error in delta
    // decoding shows at its exact sample.
    uint32_t seed = 12345;
    for (int i = 0; i < 1600; ++i) {
        seed = seed * 1103515245u + 12345u;
        const int noise = static_cast<int>((seed >> 16) & 0xFF) - 128;
        ASSERT_EQ(s.pcm[static_cast<size_t>(i)], static_cast<int8_t>(noise * (1600 - i) / 1600))
            << "sample " << i;
    }
}

TEST(XmReader, DecodesPackedAndPlainCells) {
    // Row 0: channel 0 packed (note and volume), channel 1 plain five bytes.
    // Row 1: channel 0 packed with only an effect parameter, channel 1 empty.
    const std::vector<uint8_t> cells = {0x85, 50, 0x30, 61, 3, 0x40, 0x0A, 0x21, 0x90, 0x7F, 0x80};
    const std::vector<uint8_t> bytes = one_pattern(2, cells);
    XmModule m;
    std::string error;
    ASSERT_TRUE(read_xm(bytes.data(), bytes.size(), m, error)) << error;
    const XmPattern& p = m.patterns[0];
    const XmCell& a = p.at(0, 0, 2);
    const XmCell& b = p.at(0, 1, 2);
    const XmCell& c = p.at(1, 0, 2);
    const XmCell& d = p.at(1, 1, 2);
    EXPECT_EQ(a.note, 50);
    EXPECT_EQ(a.instrument, 0);
    EXPECT_EQ(a.volume, 0x30);
    EXPECT_EQ(a.effect, 0);
    EXPECT_EQ(b.note, 61);
    EXPECT_EQ(b.instrument, 3);
    EXPECT_EQ(b.volume, 0x40);
    EXPECT_EQ(b.effect, 0x0A);
    EXPECT_EQ(b.param, 0x21);
    EXPECT_EQ(c.note, 0);
    EXPECT_EQ(c.param, 0x7F);
    EXPECT_EQ(d.note | d.instrument | d.volume | d.effect | d.param, 0);
}

TEST(XmReader, AnEmptyPatternStoresNoData) {
    const std::vector<uint8_t> bytes = one_pattern(64, {});
    XmModule m;
    std::string error;
    ASSERT_TRUE(read_xm(bytes.data(), bytes.size(), m, error)) << error;
    // 64 rows × 2 channels = 128 cells, all zero even though the data size is 0.
    ASSERT_EQ(m.patterns[0].cells.size(), 128u);
    for (const XmCell& c : m.patterns[0].cells)
        EXPECT_EQ(c.note | c.instrument | c.volume | c.effect | c.param, 0);
}

TEST(XmReader, RefusesDataThatDoesNotFitItsRows) {
    struct Case {
        const char* what;
        std::vector<uint8_t> cells;
    };
    // Two rows of two channels need exactly four cells, and each 0x80 is one empty cell. 0x83
    // promises a note and an instrument but only one byte follows, and a plain cell needs five
    // bytes but gets four.
    const Case cases[] = {
        {"too few cells", {0x80, 0x80, 0x80}},
        {"one cell too many", {0x80, 0x80, 0x80, 0x80, 0x80}},
        {"a packed cell cut short", {0x80, 0x80, 0x80, 0x83, 50}},
        {"a plain cell cut short", {0x80, 0x80, 0x80, 50, 1, 0, 0}},
    };
    for (const Case& c : cases) {
        const std::vector<uint8_t> bytes = one_pattern(2, c.cells);
        XmModule m;
        std::string error;
        EXPECT_FALSE(read_xm(bytes.data(), bytes.size(), m, error)) << c.what;
        EXPECT_FALSE(error.empty()) << c.what;
    }
}

TEST(XmReader, RefusesEveryTruncation) {
    const std::vector<uint8_t> bytes = build_tiny_xm();
    // Every prefix from 0 bytes to one short of the whole file must be refused; the ASSERT stops
    // at the first one that reads.
    for (size_t n = 0; n < bytes.size(); ++n) {
        XmModule m;
        std::string error;
        ASSERT_FALSE(read_xm(bytes.data(), n, m, error))
            << "read " << n << " of " << bytes.size() << " bytes";
    }
}

TEST(XmReader, RefusesAWrongSignature) {
    std::vector<uint8_t> bytes = build_tiny_xm();
    // Index 9 is the 'M' of the signature, so the signature check is case-sensitive.
    bytes[9] = 'm';  // "Extended module: "
    XmModule m;
    std::string error;
    EXPECT_FALSE(read_xm(bytes.data(), bytes.size(), m, error));
}

}  // namespace
