/*
 * Reads score text files line by line with a three-state machine. At top level it accepts title,
 * instrument, phrase, pattern and order lines. Inside a phrase, row tokens are appended to the
 * named phrase; inside a pattern, each line fills one channel from phrase references that are
 * repeated to 64 rows. Phrases, instruments and the record of defined patterns carry across files,
 * so a later file can use an earlier file's phrases, while the state machine restarts in each
 * file. The first error is printed through fail and ends that file's loop; after all files are
 * read, gaps in the pattern numbers and order entries naming absent patterns are rejected.
 */
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>

#include "score.h"

namespace {

// Cells in row order. The parser rejects a phrase once any line leaves it longer than 64 cells.
struct Phrase {
    std::vector<Cell> cells;
};

// `ok` turns false at the first failure and stays false. `line` counts the lines read so far from
// `file`.
struct Reader {
    std::string file;
    int line = 0;
    bool ok = true;
};

void fail(Reader& r, const std::string& message) {
    // Only the first message is printed, because errors that follow from it would only add noise.
    if (r.ok) std::fprintf(stderr, "%s:%d: %s\n", r.file.c_str(), r.line, message.c_str());
    r.ok = false;
}

// A '#' starts a comment only at the start of a word, so that C#4 stays a note.
std::string strip_comment(const std::string& text) {
    for (size_t i = 0; i < text.size(); ++i) {
        // Example: "C#4 # lead" becomes "C#4 ", since the first '#' follows a letter and the
        // second follows a space.
        if (text[i] == '#' && (i == 0 || text[i - 1] == ' ' || text[i - 1] == '\t'))
            return text.substr(0, i);
    }
    return text;
}

std::vector<std::string> words(const std::string& text) {
    std::vector<std::string> out;
    std::istringstream in(text);
    std::string w;
    while (in >> w) out.push_back(w);
    return out;
}

// Returns -1 for anything that is not a hex digit, and callers test for that.
int hex_digit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    return -1;
}

bool parse_int(const std::string& text, int& value) {
    if (text.empty()) return false;
    char* end = nullptr;
    const long v = std::strtol(text.c_str(), &end, 10);
    // The whole string must be a decimal number, so "12x" fails. The ±100000 bound also keeps the
    // cast to int in range.
    if (*end != '\0' || v < -100000 || v > 100000) return false;
    value = static_cast<int>(v);
    return true;
}

// "C-4", "C#4": XM note numbers 1 (C-0) .. 96 (B-7).
int parse_note_name(const std::string& text) {
    if (text.size() != 3) return 0;
    static const char names[] = "CCDDEFFGGAAB";
    static const char sharps[] = "-#-#--#-#-#-";
    for (int i = 0; i < 12; ++i) {
        if (text[0] == names[i] && text[1] == sharps[i] && text[2] >= '0' && text[2] <= '7') {
            return (text[2] - '0') * 12 + i + 1;
        }
    }
    return 0;
}

// Returns the first recipe with that name. 0 means not found, because instrument numbers start at
// 1.
int instrument_number(const Score& score, const std::string& name) {
    for (const InstrumentRecipe& r : score.instruments) {
        if (r.name == name) return r.number;
    }
    return 0;
}

// One row token: note[@instrument][:volume][:effect], see the README.
bool parse_cell(Reader& r, const Score& score, int default_instrument, const std::string& token,
                Cell& cell) {
    std::vector<std::string> fields;
    size_t start = 0;
    // Letting i reach token.size() pushes the last field, so "C-4@bass:30:A04" splits into
    // "C-4@bass", "30" and "A04", and an empty token gives one empty field.
    for (size_t i = 0; i <= token.size(); ++i) {
        if (i == token.size() || token[i] == ':') {
            fields.push_back(token.substr(start, i - start));
            start = i + 1;
        }
    }
    if (fields.size() > 3) {
        fail(r, "too many fields in '" + token + "'");
        return false;
    }
    std::string note = fields[0];
    int instrument = default_instrument;
    // "@name" overrides the phrase's default instrument for this cell only.
    const size_t at = note.find('@');
    if (at != std::string::npos) {
        instrument = instrument_number(score, note.substr(at + 1));
        if (instrument == 0) {
            fail(r, "unknown instrument in '" + token + "'");
            return false;
        }
        note = note.substr(0, at);
    }
    cell = Cell{};
    // Key-off carries no instrument.
    if (note == "^") {
        cell.note = score_note_off;
    } else if (note == "x") {
        // "x" plays note 49 (C-4) with the cell's instrument.
        cell.note = 49;
        cell.instrument = static_cast<uint8_t>(instrument);
    } else if (note != "." && !note.empty()) {
        const int n = parse_note_name(note);
        if (n == 0) {
            fail(r, "bad note in '" + token + "'");
            return false;
        }
        cell.note = static_cast<uint8_t>(n);
        cell.instrument = static_cast<uint8_t>(instrument);
    }
    // A real note needs an instrument, either from "@" or from the phrase default.
    if (cell.note >= 1 && cell.note <= 96 && cell.instrument == 0) {
        fail(r, "note without instrument in '" + token + "'");
        return false;
    }
    if (fields.size() >= 2 && !fields[1].empty() && fields[1] != ".") {
        const std::string& v = fields[1];
        if (v.size() == 2 && (v[0] == 'd' || v[0] == 'u') && hex_digit(v[1]) >= 0) {
            // Volume slide down (0x60+x) or up (0x70+x), once per tick after the first.
            cell.volume = static_cast<uint8_t>((v[0] == 'd' ? 0x60 : 0x70) + hex_digit(v[1]));
        } else if (v.size() == 2 && hex_digit(v[0]) >= 0 && hex_digit(v[1]) >= 0) {
            // Two hex digits give 00..40, stored as 0x10 + level: "30" becomes 0x40.
            const int level = hex_digit(v[0]) * 16 + hex_digit(v[1]);
            if (level > 0x40) {
                fail(r, "volume above 40 in '" + token + "'");
                return false;
            }
            cell.volume = static_cast<uint8_t>(0x10 + level);
        } else {
            fail(r, "bad volume in '" + token + "'");
            return false;
        }
    }
    if (fields.size() == 3) {
        const std::string& e = fields[2];
        int type = -1;
        // The effect type is a digit or a letter A..Z (0..35), followed by two hex parameter
        // digits: "A04" gives effect 10, param 0x04.
        if (e.size() == 3) {
            if (e[0] >= '0' && e[0] <= '9') type = e[0] - '0';
            if (e[0] >= 'A' && e[0] <= 'Z') type = e[0] - 'A' + 10;
        }
        // A token whose length is not 3 leaves type at -1, so the short-circuit never reads e[1]
        // or e[2].
        if (type < 0 || hex_digit(e[1]) < 0 || hex_digit(e[2]) < 0) {
            fail(r, "bad effect in '" + token + "'");
            return false;
        }
        cell.effect = static_cast<uint8_t>(type);
        cell.param = static_cast<uint8_t>(hex_digit(e[1]) * 16 + hex_digit(e[2]));
    }
    return true;
}

bool parse_phrase_token(Reader& r, const Score& score, int default_instrument,
                        const std::string& word, std::vector<Cell>& out) {
    // words never yields an empty string, so word[0] exists. Here a bare "_" fails, because
    // parse_int rejects the empty count.
    if (word[0] == '_') {
        // "_N": N empty rows.
        int rows = 0;
        if (!parse_int(word.substr(1), rows) || rows < 1 || rows > score_rows) {
            fail(r, "bad rest '" + word + "'");
            return false;
        }
        out.insert(out.end(), static_cast<size_t>(rows), Cell{});
        return true;
    }
    std::string token = word;
    int repeat = 1;
    const size_t star = word.find('*');
    if (star != std::string::npos) {
        token = word.substr(0, star);
        // "C-4*4" pushes four copies of the same cell.
        if (!parse_int(word.substr(star + 1), repeat) || repeat < 1 || repeat > score_rows) {
            fail(r, "bad repeat in '" + word + "'");
            return false;
        }
    }
    Cell cell;
    if (!parse_cell(r, score, default_instrument, token, cell)) return false;
    for (int i = 0; i < repeat; ++i) out.push_back(cell);
    return true;
}

// "name" with modifiers in any order: "+5" / "-12" transpose, ">3" delays by
// three rows (dropping as many at the end), "~18" sets every note's volume
// to 18 (hex); or "_" / "_N" for 16 / N empty rows.
bool expand_reference(Reader& r, const std::map<std::string, Phrase>& phrases,
                      const std::string& ref, std::vector<Cell>& out) {
    // Unlike a phrase row, a bare "_" in a pattern means 16 empty rows.
    if (ref[0] == '_') {
        int rows = 16;
        if (ref.size() > 1 && (!parse_int(ref.substr(1), rows) || rows < 1 || rows > score_rows)) {
            fail(r, "bad rest '" + ref + "'");
            return false;
        }
        out.insert(out.end(), static_cast<size_t>(rows), Cell{});
        return true;
    }
    size_t pos = 0;
    while (pos < ref.size() && std::string("+->~").find(ref[pos]) == std::string::npos) ++pos;
    const std::string name = ref.substr(0, pos);
    int shift = 0, delay = 0, volume = -1;
    // Each modifier character takes the text up to the next modifier character as its amount.
    while (pos < ref.size()) {
        const char op = ref[pos++];
        size_t next = pos;
        while (next < ref.size() && std::string("+->~").find(ref[next]) == std::string::npos)
            ++next;
        const std::string amount = ref.substr(pos, next - pos);
        pos = next;
        int value = 0;
        bool good = false;
        if (op == '~') {
            good = amount.size() == 2 && hex_digit(amount[0]) >= 0 && hex_digit(amount[1]) >= 0;
            value = good ? hex_digit(amount[0]) * 16 + hex_digit(amount[1]) : 0;
            good = good && value <= 0x40;
        } else {
            // '+', '-' and '>' take a non-negative decimal; '~' needs exactly two hex digits, at
            // most 40.
            good = parse_int(amount, value) && value >= 0;
        }
        if (!good) {
            fail(r, "bad modifier in '" + ref + "'");
            return false;
        }
        // Shifts add up while delay and volume keep the last value: "bass+12-5>2~20" gives shift
        // 7, delay 2 and volume 0x20.
        if (op == '+') shift += value;
        if (op == '-') shift -= value;
        if (op == '>') delay = value;
        if (op == '~') volume = value;
    }
    const auto found = phrases.find(name);
    if (found == phrases.end()) {
        fail(r, "unknown phrase '" + name + "'");
        return false;
    }
    const std::vector<Cell>& source = found->second.cells;
    // At least one source cell must remain after the delay.
    if (delay >= static_cast<int>(source.size())) {
        fail(r, "delay longer than the phrase in '" + ref + "'");
        return false;
    }
    out.insert(out.end(), static_cast<size_t>(delay), Cell{});
    // The output is as long as the phrase: a 16-cell phrase with ">3" gives 3 empty cells, then
    // source cells 0..12.
    for (size_t i = 0; i + static_cast<size_t>(delay) < source.size(); ++i) {
        Cell c = source[i];
        // Only real notes are transposed and re-volumed. Key-offs and empty cells are copied
        // unchanged.
        if (c.note >= 1 && c.note <= 96) {
            const int n = c.note + shift;
            if (n < 1 || n > 96) {
                fail(r, "transposition out of range in '" + ref + "'");
                return false;
            }
            c.note = static_cast<uint8_t>(n);
            if (volume >= 0) c.volume = static_cast<uint8_t>(0x10 + volume);
        }
        out.push_back(c);
    }
    return true;
}

}  // namespace

double recipe_number(const InstrumentRecipe& r, const char* key, double fallback) {
    const auto found = r.params.find(key);
    if (found == r.params.end()) return fallback;
    // strtod reads the leading number and ignores the rest, so non-numeric text gives 0.
    return std::strtod(found->second.c_str(), nullptr);
}

std::string recipe_text(const InstrumentRecipe& r, const char* key, const char* fallback) {
    const auto found = r.params.find(key);
    return found == r.params.end() ? std::string(fallback) : found->second;
}

bool parse_score(const std::vector<std::string>& paths, Score& score) {
    std::map<std::string, Phrase> phrases;
    // Parallel to score.patterns, recording which indices a "pattern" line has defined.
    std::vector<bool> pattern_seen;
    for (const std::string& path : paths) {
        std::ifstream in(path);
        Reader r{path, 0, true};
        if (!in) {
            std::fprintf(stderr, "%s: cannot open\n", path.c_str());
            return false;
        }
        enum { top, in_phrase, in_pattern } state = top;
        Phrase* phrase = nullptr;
        int phrase_instrument = 0;
        int pattern_index = -1;
        std::string text;
        // Reading stops at the first failure. Breaking out of the switch-like chain below also
        // ends this file.
        while (r.ok && std::getline(in, text)) {
            ++r.line;
            const std::vector<std::string> w = words(strip_comment(text));
            if (w.empty()) continue;
            if (state != top && w[0] == "end") {
                // An "end" that closes a phrase with no cells is an error.
                if (state == in_phrase && phrase->cells.empty()) fail(r, "empty phrase");
                state = top;
                continue;
            }
            if (state == in_phrase) {
                // Stops at the first bad token, and r.ok is already false by then.
                for (const std::string& word : w) {
                    if (!parse_phrase_token(r, score, phrase_instrument, word, phrase->cells))
                        break;
                }
                if (phrase->cells.size() > score_rows) fail(r, "phrase longer than 64 rows");
                continue;
            }
            if (state == in_pattern) {
                int channel = -1;
                if (!parse_int(w[0], channel) || channel < 0 || channel >= score_channels) {
                    fail(r, "bad channel '" + w[0] + "'");
                    break;
                }
                std::vector<Cell> rows;
                for (size_t i = 1; i < w.size() && r.ok; ++i)
                    expand_reference(r, phrases, w[i], rows);
                if (!r.ok) break;
                // The channel's rows must be 1, 2, 4, 8, 16, 32 or 64 long so they tile the
                // pattern exactly; 16 rows repeat four times.
                if (rows.empty() || rows.size() > score_rows || score_rows % rows.size() != 0) {
                    fail(r, "channel rows must divide 64, got " + std::to_string(rows.size()));
                    break;
                }
                for (int row = 0; row < score_rows; ++row) {
                    score.patterns[pattern_index].cells[row][channel] = rows[row % rows.size()];
                }
                continue;
            }
            if (w[0] == "title" && w.size() >= 2) {
                // The title is the rest of the raw line from the second word on; a quoted title
                // keeps only the text between the quotes.
                score.title = text.substr(text.find(w[1]));
                if (score.title.size() >= 2 && score.title.front() == '"')
                    score.title = score.title.substr(1, score.title.find('"', 1) - 1);
            } else if (w[0] == "instrument" && w.size() >= 3) {
                InstrumentRecipe recipe;
                // Numbers run 1..128, and any word after the name must be key=value; "kind" comes
                // from those pairs.
                if (!parse_int(w[1], recipe.number) || recipe.number < 1 || recipe.number > 128) {
                    fail(r, "bad instrument number");
                    break;
                }
                recipe.name = w[2];
                for (size_t i = 3; i < w.size(); ++i) {
                    const size_t eq = w[i].find('=');
                    if (eq == std::string::npos) {
                        fail(r, "expected key=value, got '" + w[i] + "'");
                        break;
                    }
                    recipe.params[w[i].substr(0, eq)] = w[i].substr(eq + 1);
                }
                recipe.kind = recipe_text(recipe, "kind", "");
                // Numbering must continue 1, 2, 3, ... across all files, because the count of
                // instruments already read is the expected number minus one.
                if (recipe.number != static_cast<int>(score.instruments.size()) + 1) {
                    fail(r, "instruments must be numbered 1, 2, 3, ... in order");
                }
                score.instruments.push_back(recipe);
            } else if (w[0] == "phrase" && w.size() == 3) {
                if (phrases.count(w[1])) {
                    fail(r, "phrase '" + w[1] + "' defined twice");
                    break;
                }
                // Creating the entry here keeps `phrase` valid while the map grows, because
                // std::map insertion does not move existing elements.
                phrase = &phrases[w[1]];
                // "-" gives no default instrument, so every note in the phrase then needs "@".
                phrase_instrument = w[2] == "-" ? 0 : instrument_number(score, w[2]);
                if (w[2] != "-" && phrase_instrument == 0)
                    fail(r, "unknown instrument '" + w[2] + "'");
                state = in_phrase;
            } else if (w[0] == "pattern" && w.size() == 2) {
                if (!parse_int(w[1], pattern_index) || pattern_index < 0 || pattern_index > 255) {
                    fail(r, "bad pattern number");
                    break;
                }
                if (static_cast<int>(score.patterns.size()) <= pattern_index) {
                    // Patterns can be defined in any order, and the vector grows to the highest
                    // index seen.
                    score.patterns.resize(static_cast<size_t>(pattern_index) + 1);
                    pattern_seen.resize(static_cast<size_t>(pattern_index) + 1, false);
                }
                if (pattern_seen[pattern_index]) {
                    fail(r, "pattern defined twice");
                    break;
                }
                pattern_seen[pattern_index] = true;
                state = in_pattern;
            } else if (w[0] == "order") {
                for (size_t i = 1; i < w.size(); ++i) {
                    int p = 0;
                    // Entries are checked here only against 0..255; whether the patterns exist is
                    // checked after all files are read.
                    if (!parse_int(w[i], p) || p < 0 || p > 255) {
                        fail(r, "bad order entry");
                        break;
                    }
                    score.orders.push_back(p);
                }
            } else {
                fail(r, "unknown line '" + w[0] + "'");
            }
        }
        // A phrase or pattern still open at the end of a file fails, so blocks cannot span files.
        if (r.ok && state != top) fail(r, "missing 'end'");
        if (!r.ok) return false;
    }
    for (size_t i = 0; i < pattern_seen.size(); ++i) {
        // Every index below the highest defined pattern must itself be defined.
        if (!pattern_seen[i]) {
            std::fprintf(stderr, "pattern %zu is missing\n", i);
            return false;
        }
    }
    for (int p : score.orders) {
        if (p >= static_cast<int>(score.patterns.size())) {
            std::fprintf(stderr, "order list names pattern %d, which is missing\n", p);
            return false;
        }
    }
    return true;
}
