#pragma once
// Ending the process and sleeping, behind a table that tests can replace.
#include <cstdint>

struct ProcessOps {
    void (*exit_process)(int code);  // must not return
    void (*sleep_ms)(uint32_t milliseconds);
};

extern const ProcessOps real_process_ops;
// The table in use; tests point it at a double and put it back afterwards.
extern const ProcessOps* process_ops;

// Flushes standard output and error, then ends the process with the code.
[[noreturn]] void exit_process(int code);
// Sleeps at least the given time; 0 yields the rest of the time slice.
void sleep_ms(uint32_t milliseconds);
