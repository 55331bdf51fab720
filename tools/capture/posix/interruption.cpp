/*
 * Records the latest of SIGINT, SIGTERM or SIGHUP in a sig_atomic_t flag that the rest of the
 * program polls. It can later re-raise that signal with its default action to end the process.
 */
#include "tools/capture/interruption.h"

#include <csignal>
#include <cstdlib>

namespace {

volatile std::sig_atomic_t caught = 0;

void note(int signal_number) { caught = signal_number; }

const int handled[] = {SIGINT, SIGTERM, SIGHUP};

}  // namespace

void catch_interruptions() {
    std::signal(SIGPIPE, SIG_IGN);  // a dead ffmpeg shows up as a failed write
    struct sigaction action = {};
    action.sa_handler = note;
    sigemptyset(&action.sa_mask);
    action.sa_flags = 0;
    for (const int s : handled) sigaction(s, &action, nullptr);
}

int interruption() { return caught; }

void end_by_interruption() {
    // With no signal noted, the process ends as if by SIGINT.
    const int s = caught != 0 ? static_cast<int>(caught) : SIGINT;
    struct sigaction action = {};
    action.sa_handler = SIG_DFL;
    sigemptyset(&action.sa_mask);
    sigaction(s, &action, nullptr);
    raise(s);
    // This is reached only if raising the signal did not end the process; 128 plus the signal
    // number is the shell's exit status for a signal death.
    std::_Exit(128 + s);
}
