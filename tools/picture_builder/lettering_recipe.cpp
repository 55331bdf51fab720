// Reading assets/picture/name_line.txt into a NameLine.
#include <cstring>

#include "lettering.h"
#include "recipe_reader.h"

namespace {

// Points go into the line's one shared array, and the path keeps only its start and count. Reading
// goes on while the next word looks like a number, so a path ends at the next keyword. The limit
// is checked before each pair is stored.
void read_points(RecipeReader* reader, NameLine* line, GlyphPath* path) {
    path->first_point = line->point_count;
    while (!reader->failed && recipe_number_follows(reader)) {
        if (line->point_count == max_glyph_points) {
            recipe_error(reader, "too many points", "");
            return;
        }
        line->points[line->point_count][0] = recipe_number(reader);
        // The y of a pair goes through recipe_number, so an odd count of numbers marks the reader
        // failed.
        line->points[line->point_count][1] = recipe_number(reader);
        ++line->point_count;
    }
    path->point_count = line->point_count - path->first_point;
    // Two points are the least that make a segment.
    if (path->point_count < 2) recipe_error(reader, "a path needs two points or more", "");
}

}  // namespace

// The line is zeroed first, so settings the file leaves out read as 0. A cut of 0 0 then draws no
// slit, since the renderer compares strictly. The keywords may come in any order.
bool read_name_line(const char* path, NameLine* line) {
    *line = NameLine{};
    RecipeReader reader;
    if (!recipe_open(&reader, path)) return false;
    char word[recipe_word_max];
    // The glyph named last. Each path or loop is added to it until the next glyph word.
    Glyph* glyph = nullptr;
    bool have_text = false;
    while (!reader.failed && recipe_word(&reader, word)) {
        if (std::strcmp(word, "stroke") == 0) {
            line->stroke = recipe_number(&reader);
        } else if (std::strcmp(word, "baseline") == 0) {
            line->baseline = recipe_number(&reader);
        } else if (std::strcmp(word, "left") == 0) {
            line->left = recipe_number(&reader);
        } else if (std::strcmp(word, "tracking") == 0) {
            line->tracking = recipe_number(&reader);
        } else if (std::strcmp(word, "slant") == 0) {
            line->slant = recipe_number(&reader);
        } else if (std::strcmp(word, "shade") == 0) {
            for (double& v : line->shade) v = recipe_number(&reader);
        } else if (std::strcmp(word, "cut") == 0) {
            line->cut[0] = recipe_number(&reader);
            line->cut[1] = recipe_number(&reader);
        } else if (std::strcmp(word, "text") == 0) {
            if (!recipe_word(&reader, word)) break;
            // The text must leave room for its NUL within max_text. A quoted text may contain
            // spaces.
            if (std::strlen(word) >= static_cast<size_t>(max_text)) {
                recipe_error(&reader, "the text line is too long", "");
                break;
            }
            std::memcpy(line->text, word, std::strlen(word) + 1);
            have_text = true;
        } else if (std::strcmp(word, "glyph") == 0) {
            if (!recipe_word(&reader, word)) break;
            const int code =
                std::strcmp(word, "space") == 0 ? ' ' : static_cast<unsigned char>(word[0]);
            // Codes must fit the 128-entry glyphs table. A longer word is rejected unless it was
            // "space".
            if (code >= 128 || (word[1] != '\0' && code != ' ')) {
                recipe_error(&reader, "a glyph is one ASCII character or \"space\":", word);
                break;
            }
            glyph = &line->glyphs[code];
            glyph->defined = true;
            glyph->advance = recipe_number(&reader);
            // A glyph's paths are contiguous in paths, starting here, because every path keyword
            // appends to the current glyph.
            glyph->first_path = line->path_count;
        } else if (std::strcmp(word, "path") == 0 || std::strcmp(word, "loop") == 0) {
            if (!glyph) {
                recipe_error(&reader, "a path outside a glyph", "");
                break;
            }
            if (line->path_count == max_glyph_paths) {
                recipe_error(&reader, "too many paths", "");
                break;
            }
            GlyphPath& p = line->paths[line->path_count++];
            // Only "loop" starts with 'l', so loops become closed paths and paths open ones.
            p.closed = word[0] == 'l';
            p.corner_radius = recipe_number(&reader);
            read_points(&reader, line, &p);
            ++glyph->path_count;
        } else {
            recipe_error(&reader, "unknown word", word);
        }
    }
    if (!reader.failed && !have_text) recipe_error(&reader, "no text line", "");
    // Written as !(x > 0) so that NaN from strtod is rejected too.
    if (!reader.failed && !(line->stroke > 0.0)) recipe_error(&reader, "no stroke width", "");
    // shade[2] is the cap height that render_name_line divides by, so zero is not allowed.
    if (!reader.failed && !(line->shade[2] > 0.0))
        recipe_error(&reader, "the shade needs a cap height", "");
    for (const char* c = line->text; !reader.failed && *c; ++c) {
        // Each character of the text must index a defined glyph, or layout would read an unset
        // glyph. Bytes of 128 or more would index outside the table.
        if (static_cast<unsigned char>(*c) >= 128 ||
            !line->glyphs[static_cast<unsigned char>(*c)].defined) {
            const char missing[2] = {*c, '\0'};
            recipe_error(&reader, "no glyph for", missing);
        }
    }
    return !reader.failed;
}
