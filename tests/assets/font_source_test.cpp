// The font builder's reading of the drawing: the committed drawing yields
// exactly the strip built into the program, and each kind of bad edit stops
// the build with a message that names the line.
#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "platform/resources.h"
#include "tools/font_builder/font_source.h"

namespace {

// Reads the whole drawing in binary mode, so line endings reach the parser exactly as committed; a
// missing file gives an empty string, which each test stops on before parsing.
std::string read_drawing() {
    std::ifstream in(QUORVEL_SOURCE_DIR "/assets/font/quorvel_face.txt", std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// std::getline splits only on '\n' and drops it, so a final newline adds no empty line, and any
// '\r' stays at the end of its line.
std::vector<std::string> split_lines(const std::string& text) {
    std::vector<std::string> lines;
    std::string line;
    std::istringstream in(text);
    while (std::getline(in, line)) lines.push_back(line);
    return lines;
}

// Every line, the last included, gets a '\n', so the rebuilt text always ends in a newline
// whatever the original did.
std::string join_lines(const std::vector<std::string>& lines) {
    std::string text;
    for (const std::string& line : lines) text += line + "\n";
    return text;
}

// Index (0-based) of the header line of the named glyph.
size_t header_of(const std::vector<std::string>& lines, const std::string& name) {
    // Only a line that is exactly "glyph <name>" matches, so "glyph Z" is never taken for "glyph
    // Zz".
    for (size_t i = 0; i < lines.size(); ++i) {
        if (lines[i] == "glyph " + name) return i;
    }
    // The failure is recorded but the test goes on; returning 0 makes the edits work relative to
    // the first line instead.
    ADD_FAILURE() << "no glyph " << name << " in the drawing";
    return 0;
}

TEST(FontSource, CommittedDrawingBuildsTheEmbeddedStrip) {
    const std::string text = read_drawing();
    ASSERT_FALSE(text.empty());
    // Static, so the strip buffer lives outside the stack.
    static uint8_t strip[strip_bytes];
    const FontSourceResult r = parse_font_source("face", text.c_str(), strip);
    ASSERT_TRUE(r.ok) << r.message;
    const ResourceBytes built = find_resource("#107", "RAW");
    // The size check comes first so the memcmp below never reads past the built-in bytes.
    ASSERT_EQ(built.size, static_cast<size_t>(strip_bytes));
    EXPECT_EQ(0, std::memcmp(strip, built.data, strip_bytes));
}

struct BadEdit {
    const char* what;
    // Changes the drawing; returns the 0-based line the message must name.
    size_t (*edit)(std::vector<std::string>& lines);
    // Only has to occur somewhere in the parser's message; the line prefix is checked separately.
    const char* message;
};

// The header line is followed directly by the glyph's rows, so header + k is drawing row k - 1:
// header + 5 is row 4, header + 20 is row 19, the last of 20.
const BadEdit bad_edits[] = {
    {"row one column short",
     [](std::vector<std::string>& l) {
         size_t i = header_of(l, "A") + 5;
         // Drops the last character, so row 4 of "A" goes from 22 columns to 21.
         l[i].pop_back();
         return i;
     },
     "row 4 is 21 columns wide, glyph 0 must be 22"},
    {"foreign character",
     [](std::vector<std::string>& l) {
         size_t i = header_of(l, "B") + 8;
         l[i][3] = 'o';
         return i;
     },
     "column 3 holds 'o'"},
    {"ink in the top row",
     [](std::vector<std::string>& l) {
         size_t i = header_of(l, "c") + 1;
         l[i][4] = '#';
         return i;
     },
     "row 0 must stay empty"},
    {"ink in the bottom row",
     [](std::vector<std::string>& l) {
         size_t i = header_of(l, "g") + 20;
         l[i][4] = '#';
         return i;
     },
     "row 19 must stay empty"},
    {"ink in the spacing",
     [](std::vector<std::string>& l) {
         // "I" is 10 wide, so columns 8 and 9 are its spacing and column 8 must stay empty.
         size_t i = header_of(l, "I") + 7;
         l[i][8] = '#';
         return i;
     },
     "column 8 is spacing"},
    {"grey inside a stroke",
     [](std::vector<std::string>& l) {
         size_t i = header_of(l, "H") + 8;
         l[i][3] = '+';
         return i;
     },
     "row 7, column 3 is not on the outer corner"},
    {"grey on a lone pixel",
     [](std::vector<std::string>& l) {
         // The blank glyph has no ink, so a grey pixel there has no stroke around it.
         size_t i = header_of(l, "space") + 9;
         l[i][5] = '+';
         return i;
     },
     "row 8, column 5 is not on the outer corner"},
    {"block with 19 rows",
     [](std::vector<std::string>& l) {
         size_t h = header_of(l, "Z");
         // Removes the block's last row, leaving 19; the message names the header line, which is
         // why the header index is returned.
         l.erase(l.begin() + static_cast<long>(h) + 20);
         return h;
     },
     "glyph \"Z\" has 19 rows, it needs 20"},
    {"glyphs out of order",
     [](std::vector<std::string>& l) {
         size_t i = header_of(l, "B");
         // Glyph 1 should be "B"; the parser expects glyphs in table order and finds "C" instead.
         l[i] = "glyph C";
         return i;
     },
     "expected the header of glyph 1 (character 0x42), found \"glyph C\""},
    {"drawing cut short",
     [](std::vector<std::string>& l) {
         size_t i = header_of(l, "K");
         // Cuts the drawing just before K's header; K is glyph 10, so glyphs 0 to 9 remain and the
         // error falls on the last line still present.
         l.resize(i);
         return i - 1;
     },
     "the drawing ends after 10 of 78 glyphs"},
    {"text after the last glyph",
     [](std::vector<std::string>& l) {
         l.push_back("glyph x");
         // The appended header is the new last line, so that is the line the message must name.
         return l.size() - 1;
     },
     "text after the last glyph"},
};

TEST(FontSource, BadEditsAreRefusedWithTheirLine) {
    const std::vector<std::string> drawing = split_lines(read_drawing());
    ASSERT_FALSE(drawing.empty());
    static uint8_t strip[strip_bytes];
    for (const BadEdit& bad : bad_edits) {
        // A fresh copy for each edit, so every case breaks the drawing in one way only.
        std::vector<std::string> lines = drawing;
        const size_t line = bad.edit(lines);
        const std::string text = join_lines(lines);
        const FontSourceResult r = parse_font_source("face", text.c_str(), strip);
        EXPECT_FALSE(r.ok) << bad.what;
        const std::string message = r.message;
        // Messages start "face:<line>: " with a 1-based line, hence the + 1 on the 0-based index.
        const std::string where = "face:" + std::to_string(line + 1) + ": ";
        // rfind with position 0 matches only at the start, so this checks a prefix.
        EXPECT_EQ(message.rfind(where, 0), 0u) << bad.what << ": " << message;
        EXPECT_NE(message.find(bad.message), std::string::npos) << bad.what << ": " << message;
    }
}

}  // namespace
