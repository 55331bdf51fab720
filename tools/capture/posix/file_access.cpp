/*
 * Checks for and creates output directories with stat, access and mkdir.
 */
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "tools/capture/file_access.h"

bool path_is_directory(const std::string& path) {
    struct stat info;
    return stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

bool directory_writable(const std::string& dir) { return access(dir.c_str(), W_OK | X_OK) == 0; }

bool make_directory(const std::string& dir) {
    // EEXIST counts as success whatever kind of file holds the name; the 0777 mode is reduced by
    // the umask.
    return mkdir(dir.c_str(), 0777) == 0 || errno == EEXIST;
}
