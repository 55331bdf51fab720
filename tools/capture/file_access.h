#pragma once
// The few questions the capture program asks of the file system before it
// spends minutes rendering (posix/ and windows/ answer them). On failure
// errno says why.
#include <string>

// True when the path names an existing directory.
bool path_is_directory(const std::string& path);
// True when new files can be made in the directory.
bool directory_writable(const std::string& dir);
// Makes the directory; true when it exists afterwards, made now or before.
bool make_directory(const std::string& dir);
