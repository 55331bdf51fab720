/*
 * Tokenises one recipe file held in a single static buffer. The reader walks that buffer with an
 * index and a line counter. skip_blanks runs before every word and number, and errors set failed,
 * which callers check to stop. Opening another file overwrites the buffer under any earlier
 * reader.
 */
#include "recipe_reader.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

constexpr int file_max = 1 << 16;
// One byte more than file_max, so a file of exactly file_max bytes still gets its closing NUL.
char file_text[file_max + 1];

void skip_blanks(RecipeReader* r) {
    for (;;) {
        // A '#' moves only up to the newline, so the next pass counts that line.
        const char c = r->text[r->at];
        if (c == '\n') {
            ++r->line;
            ++r->at;
        } else if (c == ' ' || c == '\t' || c == '\r') {
            ++r->at;
        } else if (c == '#') {
            while (r->text[r->at] != '\0' && r->text[r->at] != '\n') ++r->at;
        } else {
            return;
        }
    }
}

}  // namespace

bool recipe_open(RecipeReader* reader, const char* path) {
    *reader = RecipeReader{file_text, 0, 1, path, false};
    FILE* f = std::fopen(path, "rb");
    if (!f) {
        std::fprintf(stderr, "%s: cannot open\n", path);
        reader->failed = true;
        file_text[0] = '\0';
        return false;
    }
    // Asking for file_max + 1 bytes shows whether the file is longer than the limit without
    // reading all of it.
    const size_t n = std::fread(file_text, 1, file_max + 1, f);
    std::fclose(f);
    if (n > file_max) {
        std::fprintf(stderr, "%s: longer than %d bytes\n", path, file_max);
        reader->failed = true;
        file_text[0] = '\0';
        return false;
    }
    file_text[n] = '\0';
    return true;
}

bool recipe_word(RecipeReader* reader, char* word) {
    skip_blanks(reader);
    const char* t = reader->text;
    if (t[reader->at] == '\0') return false;
    int n = 0;
    if (t[reader->at] == '"') {
        ++reader->at;
        while (t[reader->at] != '\0' && t[reader->at] != '"' && t[reader->at] != '\n') {
            // Characters past recipe_word_max - 1 are read but dropped, so a long word is cut
            // short quietly.
            if (n < recipe_word_max - 1) word[n++] = t[reader->at];
            ++reader->at;
        }
        // An unterminated quote still returns true with the text collected so far, but the reader
        // is marked failed.
        if (t[reader->at] != '"') recipe_error(reader, "unterminated quoted text", "");
        else ++reader->at;
    } else {
        while (t[reader->at] != '\0' && t[reader->at] != ' ' && t[reader->at] != '\t' &&
               t[reader->at] != '\r' && t[reader->at] != '\n' && t[reader->at] != '#') {
            if (n < recipe_word_max - 1) word[n++] = t[reader->at];
            ++reader->at;
        }
    }
    word[n] = '\0';
    return true;
}

bool recipe_number_follows(RecipeReader* reader) {
    skip_blanks(reader);
    const char c = reader->text[reader->at];
    return (c >= '0' && c <= '9') || c == '-' || c == '+' || c == '.';
}

double recipe_number(RecipeReader* reader) {
    char word[recipe_word_max];
    if (!recipe_number_follows(reader) || !recipe_word(reader, word)) {
        recipe_error(reader, "a number is missing", "");
        return 0.0;
    }
    // strtod rounds correctly, so a recipe number means the same double everywhere.
    char* end = nullptr;
    const double v = std::strtod(word, &end);
    // A word such as "1.5x" parses partway, leaves end on 'x' and is rejected. The value parsed so
    // far is still returned.
    if (end == word || *end != '\0') recipe_error(reader, "not a number:", word);
    return v;
}

void recipe_error(RecipeReader* reader, const char* message, const char* word) {
    std::fprintf(stderr, "%s:%d: %s %s\n", reader->file, reader->line, message, word);
    reader->failed = true;
}
