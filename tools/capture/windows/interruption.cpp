// Ctrl-C, Ctrl-Break and closing the console during a capture on Windows: the
// handler notes it (as SIGINT or SIGTERM); the program then stops ffmpeg,
// removes its temporary files and ends with the code a console program
// interrupted by Ctrl-C has.
#include <windows.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>

#include "tools/capture/interruption.h"

namespace {

volatile std::sig_atomic_t caught = 0;

BOOL WINAPI note(DWORD event) {
    caught = event == CTRL_C_EVENT ? SIGINT : SIGTERM;
    // Closing the console ends the process when this returns: give the
    // program a moment to clean up first.
    if (event == CTRL_CLOSE_EVENT || event == CTRL_LOGOFF_EVENT || event == CTRL_SHUTDOWN_EVENT) {
        Sleep(2000);
    }
    return TRUE;
}

}  // namespace

void catch_interruptions() { SetConsoleCtrlHandler(note, TRUE); }

int interruption() { return caught; }

void end_by_interruption() {
    std::fflush(nullptr);
    // STATUS_CONTROL_C_EXIT, as for a console program Ctrl-C ended.
    std::_Exit(static_cast<int>(0xC000013AU));
}
