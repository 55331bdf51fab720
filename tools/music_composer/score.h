#pragma once
// The score as the composer reads it: instrument recipes, the 64-row patterns
// of every channel and the order list. See assets/music/README for the text form.
#include <cstdint>
#include <map>
#include <string>
#include <vector>

constexpr int score_channels = 10;
constexpr int score_rows = 64;
constexpr int score_note_off = 97;  // the XM key-off note

struct InstrumentRecipe {
    int number = 0;  // 1-based, as the module numbers instruments
    std::string name;
    std::string kind;  // kick, snare, clap, metal, noise, tone, pluck, bell
    std::map<std::string, std::string> params;
};

// One cell of a pattern, in XM terms: note 0 = none, 1..96, 97 = key off;
// instrument 0 = none; volume 0 = none, else the volume column byte;
// effect and parameter as stored (effect 0 with parameter 0 = none).
struct Cell {
    uint8_t note = 0, instrument = 0, volume = 0, effect = 0, param = 0;
};

struct Pattern {
    Cell cells[score_rows][score_channels];
};

struct Score {
    std::string title;
    std::vector<InstrumentRecipe> instruments;
    std::vector<Pattern> patterns;
    std::vector<int> orders;
};

// Reads the score files in turn; on error prints "file:line: message" to
// standard error and returns false.
bool parse_score(const std::vector<std::string>& paths, Score& score);

// Numbers from a recipe, with a default when the key is absent.
double recipe_number(const InstrumentRecipe& r, const char* key, double fallback);
std::string recipe_text(const InstrumentRecipe& r, const char* key, const char* fallback);
