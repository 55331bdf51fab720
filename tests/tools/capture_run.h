#pragma once
// Running the capture program (and ffmpeg) from tests, as a person would.
#include <sys/types.h>

#include <string>
#include <vector>

struct ProcessResult {
    int status;  // as waitpid gives it
    std::string out, err;
};

// The built capture program.
std::string capture_program();

// Starts program (a path, or a name looked up on PATH) with the arguments in a
// process group of its own, standard output and error to the files given.
// extra_env entries ("NAME=value") replace those of this process.
pid_t start_process(const std::string& program, const std::vector<std::string>& arguments,
                    const std::string& out_file, const std::string& err_file,
                    const std::vector<std::string>& extra_env = {});

// Runs it to the end and collects what it wrote.
ProcessResult run_process(const std::string& program, const std::vector<std::string>& arguments,
                          const std::vector<std::string>& extra_env = {});

// A fresh empty directory under /tmp, and the names in one.
std::string make_scratch_dir();
std::vector<std::string> list_dir(const std::string& dir);
void remove_tree(const std::string& dir);
std::string read_whole_file(const std::string& path);
