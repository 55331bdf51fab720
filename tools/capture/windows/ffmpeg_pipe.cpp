// ffmpeg as a child process on Windows: found on PATH as ffmpeg.exe, started
// with CreateProcess and fed through a pipe on its standard input. The
// process's handle stands in FfmpegProcess::pid, the pipe's C run-time file
// descriptor in FfmpegProcess::input.
#include <fcntl.h>
#include <io.h>
#include <windows.h>

#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "tools/capture/ffmpeg_pipe.h"
#include "tools/capture/interruption.h"

namespace {

// Turns the process handle that start_ffmpeg stored in pid back into a HANDLE; the two casts
// through intptr_t undo the ones made there.
HANDLE handle_of(const FfmpegProcess& process) {
    return reinterpret_cast<HANDLE>(static_cast<intptr_t>(process.pid));
}

// One argument quoted the way the C run-time splits a command line again:
// backslashes are literal except before a quote.
std::string quoted(const std::string& argument) {
    // An argument with no space, tab, newline, vertical tab or quote passes as it is. An empty one
    // is still quoted, as "", so that it stays an argument of its own.
    if (!argument.empty() && argument.find_first_of(" \t\n\v\"") == std::string::npos) {
        return argument;
    }
    std::string out = "\"";
    size_t backslashes = 0;
    // Backslashes are counted rather than copied, because how many to write depends on what
    // follows them: for x\" the single backslash before the quote becomes three, giving "x\\\"".
    for (const char c : argument) {
        if (c == '\\') {
            ++backslashes;
            continue;
        }
        const size_t doubled = c == '"' ? 2 * backslashes + 1 : backslashes;
        for (size_t i = 0; i < doubled; ++i) out.push_back('\\');
        backslashes = 0;
        out.push_back(c);
    }
    for (size_t i = 0; i < 2 * backslashes; ++i) out.push_back('\\');
    out.push_back('"');
    return out;
}

}  // namespace

// Tries PATH's semicolon-separated entries in order and returns the first one that holds a
// non-directory named ffmpeg.exe. An empty entry stands for the current directory. Returns "" when
// PATH is unset or no entry has the file.
std::string find_ffmpeg() {
    const char* path = std::getenv("PATH");
    if (path == nullptr) return "";
    const char* start = path;
    for (;;) {
        const char* end = std::strchr(start, ';');
        const size_t length = end ? static_cast<size_t>(end - start) : std::strlen(start);
        std::string candidate(length == 0 ? "." : std::string(start, length));
        candidate += "\\ffmpeg.exe";
        const DWORD attributes = GetFileAttributesA(candidate.c_str());
        if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) == 0) {
            return candidate;
        }
        if (end == nullptr) return "";
        start = end + 1;
    }
}

FfmpegProcess start_ffmpeg(const std::string& program, const std::vector<std::string>& arguments) {
    FfmpegProcess process{-1, -1};
    SECURITY_ATTRIBUTES inherit{sizeof(SECURITY_ATTRIBUTES), nullptr, TRUE};
    HANDLE read_end = nullptr;
    HANDLE write_end = nullptr;
    // Both ends start inheritable, with a 1 MiB buffer asked for. On failure the process keeps -1
    // in both fields.
    if (CreatePipe(&read_end, &write_end, &inherit, 1 << 20) == 0) return process;
    // Only the child's end is inherited.
    SetHandleInformation(write_end, HANDLE_FLAG_INHERIT, 0);

    // Every argument goes through quoted so that ffmpeg's run-time splits the line back into the
    // same strings.
    std::string command = quoted(program);
    for (const std::string& a : arguments) {
        command.push_back(' ');
        command += quoted(a);
    }
    STARTUPINFOA startup{};
    startup.cb = sizeof startup;
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdInput = read_end;
    startup.hStdOutput = GetStdHandle(STD_OUTPUT_HANDLE);
    startup.hStdError = GetStdHandle(STD_ERROR_HANDLE);
    PROCESS_INFORMATION child{};
    const BOOL started = CreateProcessA(program.c_str(), command.data(), nullptr, nullptr, TRUE, 0,
                                        nullptr, nullptr, &startup, &child);
    // The parent's read end is closed whether or not the child started, so that after ffmpeg exits
    // the pipe has no reader and _write fails instead of blocking.
    CloseHandle(read_end);
    if (started == 0) {
        CloseHandle(write_end);
        return process;
    }
    CloseHandle(child.hThread);
    // From here the descriptor owns write_end, and closing the descriptor closes the handle; if no
    // descriptor can be made, the child is ended because it could never get input.
    const int fd = _open_osfhandle(reinterpret_cast<intptr_t>(write_end), _O_BINARY | _O_WRONLY);
    if (fd < 0) {
        CloseHandle(write_end);
        TerminateProcess(child.hProcess, 1);
        CloseHandle(child.hProcess);
        return process;
    }
    process.pid = static_cast<pid_t>(reinterpret_cast<intptr_t>(child.hProcess));
    process.input = fd;
    return process;
}

bool feed_ffmpeg(const FfmpegProcess& process, const void* bytes, size_t count) {
    const char* at = static_cast<const char*>(bytes);
    while (count > 0) {
        // _write takes an unsigned count and returns an int, so large buffers go in pieces of at
        // most 1 GiB, and a short write carries on from where it stopped.
        const unsigned chunk = count > (1u << 30) ? (1u << 30) : static_cast<unsigned>(count);
        const int n = _write(process.input, at, chunk);
        if (n <= 0) return false;  // ffmpeg stopped reading
        at += n;
        count -= static_cast<size_t>(n);
    }
    return true;
}

bool finish_ffmpeg(FfmpegProcess& process) {
    // Closing the input first ends ffmpeg's standard input so it can finish the file and exit;
    // waiting while the pipe was still open would not return.
    if (process.input >= 0) {
        _close(process.input);
        process.input = -1;
    }
    if (process.pid < 0) return false;
    const HANDLE child = handle_of(process);
    bool stopped = false;
    // Waits in slices so that an interruption passes on to ffmpeg.
    while (WaitForSingleObject(child, 100) == WAIT_TIMEOUT) {
        // Only the first interruption terminates ffmpeg; the loop then waits until it has really
        // exited.
        if (interruption() != 0 && !stopped) {
            TerminateProcess(child, 1);
            stopped = true;
        }
    }
    // If the exit code cannot be read, code stays 1 and the run counts as failed. pid is reset so
    // that a second call returns false instead of using a closed handle.
    DWORD code = 1;
    GetExitCodeProcess(child, &code);
    CloseHandle(child);
    process.pid = -1;
    return code == 0;
}

// Terminates a running ffmpeg, then lets finish_ffmpeg close the pipe and the handle; its result
// is dropped.
void stop_ffmpeg(FfmpegProcess& process) {
    if (process.pid >= 0) TerminateProcess(handle_of(process), 1);
    finish_ffmpeg(process);
}
