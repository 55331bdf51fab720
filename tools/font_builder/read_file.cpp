/*
 * Reads a file into a vector through a 4 KiB buffer, then adds a NUL.
 */
#include "tools/font_builder/read_file.h"

#include <cstdio>

bool read_whole_file(const char* path, std::vector<char>& text) {
    std::FILE* f = std::fopen(path, "rb");
    if (!f) return false;
    char buffer[4096];
    size_t n;
    while ((n = std::fread(buffer, 1, sizeof buffer, f)) > 0)
        text.insert(text.end(), buffer, buffer + n);
    const bool ok = !std::ferror(f);
    std::fclose(f);
    // The NUL is added even after a read error.
    text.push_back('\0');
    return ok;
}
