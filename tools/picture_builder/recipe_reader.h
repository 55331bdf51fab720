#pragma once
// Reads the recipe files of assets/picture/: words and numbers separated by
// blanks, "#" to the end of a line is a comment, and a text in double quotes is
// one word. Errors name the file and line and make the builder fail.

constexpr int recipe_word_max = 64;

struct RecipeReader {
    const char* text;
    int at;
    int line;
    const char* file;
    bool failed;
};

// Reads the whole file into a static buffer (one file at a time).
bool recipe_open(RecipeReader* reader, const char* path);
// The next word into word[recipe_word_max]; false at the end of the file.
bool recipe_word(RecipeReader* reader, char* word);
// True when the next word is a number (it is not consumed).
bool recipe_number_follows(RecipeReader* reader);
// The next word as a number; a missing or malformed number marks the reader failed.
double recipe_number(RecipeReader* reader);
// Reports an error at the current line and marks the reader failed.
void recipe_error(RecipeReader* reader, const char* message, const char* word);
