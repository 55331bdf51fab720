/*
 * Builds a per-run temporary name beside each output file, and then either moves the finished file
 * into place or deletes it.
 */
#include "tools/capture/output_path.h"

#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

std::string temporary_name(const std::string& final_name, const char* tag) {
    const size_t slash = final_name.find_last_of('/');
    const size_t base = slash == std::string::npos ? 0 : slash + 1;
    size_t dot = final_name.find_last_of('.');
    // A dot at or before the base name's start, as in "dir.v/show" or ".hidden", is not an
    // extension, so the tag goes at the end.
    if (dot == std::string::npos || dot <= base) dot = final_name.size();  // no extension
    // The pid separates concurrent runs, and the tag separates the files of one run that share a
    // final name.
    return final_name.substr(0, dot) + ".quorvel-tmp-" + std::to_string(getpid()) + "-" + tag +
           final_name.substr(dot);
}

bool commit_output(const std::string& temp, const std::string& final_name) {
    if (std::rename(temp.c_str(), final_name.c_str()) != 0) {
        std::fprintf(stderr, "quorvel_capture: cannot rename %s to %s: %s\n", temp.c_str(),
                     final_name.c_str(), std::strerror(errno));
        // A failed rename still removes the temporary file, so nothing is left behind.
        discard_output(temp);
        return false;
    }
    return true;
}

void discard_output(const std::string& temp) { unlink(temp.c_str()); }
