#pragma once
// ffmpeg as a child process: found on PATH, fed through its standard input.
#include <sys/types.h>

#include <string>
#include <vector>

struct FfmpegProcess {
    pid_t pid;
    int input;  // write end of the child's standard input, or -1
};

// The full path of ffmpeg on PATH, or "" when there is none.
std::string find_ffmpeg();

// Starts ffmpeg with the arguments (without the program name) and a pipe on its
// standard input. pid is -1 when it could not be started.
FfmpegProcess start_ffmpeg(const std::string& program, const std::vector<std::string>& arguments);

// Writes all bytes to the pipe; false when ffmpeg has gone away.
bool feed_ffmpeg(const FfmpegProcess& process, const void* bytes, size_t count);

// Closes the pipe, waits, and returns true when ffmpeg exited with status 0.
bool finish_ffmpeg(FfmpegProcess& process);

// Stops ffmpeg (SIGTERM) and waits for it to end; its output is not kept.
void stop_ffmpeg(FfmpegProcess& process);
