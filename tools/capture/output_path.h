#pragma once
// Output files are written under a temporary name next to their final one and
// renamed at the end, so a failed or interrupted run never leaves a partial
// file under the name the user asked for.
#include <string>

// "dir/show.mp4" -> "dir/show.quorvel-tmp-<pid>-<tag>.mp4": same directory (so
// the rename is atomic), same extension (ffmpeg picks the container by it).
std::string temporary_name(const std::string& final_name, const char* tag);

// Renames temp to final; on failure prints why, removes temp and returns false.
bool commit_output(const std::string& temp, const std::string& final_name);

// Removes a temporary file that will not be kept; a missing one is fine.
void discard_output(const std::string& temp);
