#pragma once
// Ctrl-C (SIGINT), SIGTERM and SIGHUP during a capture: the handler only
// notes the signal; the program then stops its ffmpeg children, removes its
// temporary files and ends by the same signal.

// Installs the handlers, without SA_RESTART so that blocking calls return;
// a broken pipe (ffmpeg gone) shows up as a failed write instead of a signal.
void catch_interruptions();

// The signal that arrived, or 0.
int interruption();

// Ends the process by the signal that interrupted it, with its default action.
[[noreturn]] void end_by_interruption();
