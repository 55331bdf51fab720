/*
 * Runs the capture program, or any other, as a child with stdin from /dev/null and its stdout and
 * stderr sent to files in a scratch directory, and gives the tests helpers to make, list and
 * remove such directories. run_process makes the directory, starts the child with start_process,
 * waits for it, reads both files back and removes the directory. The child gets the parent's
 * environment, with each NAME=VALUE in extra_env replacing the entry of that name.
 */
#include "tests/tools/capture_run.h"

#include <dirent.h>
#include <fcntl.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>

// The current process environment, which is copied into the child's below.
extern char** environ;

// A path under the build directory named by QUORVEL_BINARY_DIR, joined by string-literal
// concatenation.
std::string capture_program() { return QUORVEL_BINARY_DIR "/tools/capture/quorvel_capture"; }

pid_t start_process(const std::string& program, const std::vector<std::string>& arguments,
                    const std::string& out_file, const std::string& err_file,
                    const std::vector<std::string>& extra_env) {
    std::vector<std::string> env;
    for (char** e = environ; *e != nullptr; ++e) {
        const std::string entry = *e;
        const std::string name = entry.substr(0, entry.find('='));
        // An entry is dropped when extra_env holds the same name followed by '=', so PATH=/x
        // replaces PATH but leaves PATHEXT.
        const bool replaced = std::any_of(
            extra_env.begin(), extra_env.end(),
            [&](const std::string& x) { return x.compare(0, name.size() + 1, name + "=") == 0; });
        if (!replaced) env.push_back(entry);
    }
    // The extra entries are appended after the ones that were kept.
    env.insert(env.end(), extra_env.begin(), extra_env.end());
    std::vector<char*> envp;
    // These pointers point into env and words, which live until the spawn call has returned.
    for (std::string& e : env) envp.push_back(e.data());
    envp.push_back(nullptr);
    std::vector<std::string> words = arguments;
    words.insert(words.begin(), program);
    std::vector<char*> argv;
    for (std::string& w : words) argv.push_back(w.data());
    argv.push_back(nullptr);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 1, out_file.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                     0644);
    posix_spawn_file_actions_addopen(&actions, 2, err_file.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                     0644);
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    // Puts the child in a new process group whose id is its own pid.
    posix_spawnattr_setpgroup(&attributes, 0);
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETPGROUP);
    pid_t pid = -1;
    // A program name with no slash is searched for by posix_spawnp, and a path is used as given.
    const int result =
        program.find('/') == std::string::npos
            ? posix_spawnp(&pid, program.c_str(), &actions, &attributes, argv.data(), envp.data())
            : posix_spawn(&pid, program.c_str(), &actions, &attributes, argv.data(), envp.data());
    posix_spawnattr_destroy(&attributes);
    posix_spawn_file_actions_destroy(&actions);
    return result == 0 ? pid : -1;
}

ProcessResult run_process(const std::string& program, const std::vector<std::string>& arguments,
                          const std::vector<std::string>& extra_env) {
    const std::string dir = make_scratch_dir();
    // status stays at -1 if the spawn failed.
    ProcessResult r{-1, "", ""};
    const pid_t pid = start_process(program, arguments, dir + "/out", dir + "/err", extra_env);
    if (pid > 0) {
        // Retries when a signal interrupts waitpid before the child's status has been collected.
        while (waitpid(pid, &r.status, 0) < 0 && errno == EINTR) {
        }
    }
    r.out = read_whole_file(dir + "/out");
    r.err = read_whole_file(dir + "/err");
    remove_tree(dir);
    return r;
}

std::string make_scratch_dir() {
    // mkdtemp replaces the six X's with a unique name and creates the directory; on failure the
    // result is an empty string.
    char name[] = "/tmp/quorvel-capture-test-XXXXXX";
    const char* made = mkdtemp(name);
    return made != nullptr ? made : "";
}

std::vector<std::string> list_dir(const std::string& dir) {
    std::vector<std::string> names;
    DIR* d = opendir(dir.c_str());
    if (d == nullptr) return names;
    while (const dirent* e = readdir(d)) {
        const std::string n = e->d_name;
        if (n != "." && n != "..") names.push_back(n);
    }
    closedir(d);
    std::sort(names.begin(), names.end());
    return names;
}

void remove_tree(const std::string& dir) {
    // Names shorter than six characters, such as the empty string from a failed make_scratch_dir
    // or "/", are left alone.
    if (dir.size() < 6) return;
    for (const std::string& n : list_dir(dir)) {
        const std::string path = dir + "/" + n;
        struct stat info;
        // lstat does not follow links, so a link to a directory is unlinked rather than entered.
        if (lstat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode)) {
            remove_tree(path);
        } else {
            unlink(path.c_str());
        }
    }
    // The directory itself is removed last, after its contents.
    rmdir(dir.c_str());
}

std::string read_whole_file(const std::string& path) {
    std::ifstream file(path, std::ios::binary);
    std::ostringstream text;
    text << file.rdbuf();
    return text.str();
}
