#pragma once
// The program's spine on the main thread: start-up, main loop, shutdown.
#include <cstdint>

// Non-zero ends the main loop at its next test. Set by the window procedure
// (Escape, close request) and by the last scene; never cleared.
extern uint8_t quit_requested;

// The program's entry: opens everything, runs the show, takes it all down and
// ends the process with exit code 0. Never returns.
[[noreturn]] void run_intro();

// Shows the message in an "Error" box, closes the display and ends the process
// with exit code 0.
[[noreturn]] void fatal_error(const char* message);

// Handles every message waiting for the main window; never waits for one.
void pump_messages();
