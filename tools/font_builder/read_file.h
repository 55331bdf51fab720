#pragma once
// Reading a whole source file for the asset builders.
#include <vector>

// Appends the file's bytes and a terminating NUL to text; false when the file
// cannot be opened or read.
bool read_whole_file(const char* path, std::vector<char>& text);
