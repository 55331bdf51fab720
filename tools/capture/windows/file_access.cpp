#include <windows.h>

#include <cerrno>

#include "tools/capture/file_access.h"

bool path_is_directory(const std::string& path) {
    const DWORD attributes = GetFileAttributesA(path.c_str());
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
}

// Windows has no permission bits to ask: a directory takes new files unless
// it is marked read-only (or does not exist).
bool directory_writable(const std::string& dir) {
    const DWORD attributes = GetFileAttributesA(dir.c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES || (attributes & FILE_ATTRIBUTE_DIRECTORY) == 0) {
        errno = ENOENT;
        return false;
    }
    if ((attributes & FILE_ATTRIBUTE_READONLY) != 0) {
        errno = EACCES;
        return false;
    }
    return true;
}

bool make_directory(const std::string& dir) {
    if (CreateDirectoryA(dir.c_str(), nullptr) != 0) return true;
    if (GetLastError() == ERROR_ALREADY_EXISTS) return true;
    errno = EACCES;
    return false;
}
