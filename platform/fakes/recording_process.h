#pragma once
// Test doubles for ending the process and for the error dialog.
#include <cstdint>
#include <string>
#include <vector>

// Thrown by the fake process exit instead of ending the test program.
struct ProcessExited {
    int code;
};

struct RecordingProcess {
    std::vector<uint32_t> sleeps;       // every sleep asked for, in milliseconds
    std::vector<std::string> messages;  // "caption: text" of every dialog shown
    std::vector<int> exits;             // every exit code asked for
};

// Installs doubles for process_ops and message_box_ops; exit throws ProcessExited
// after recording the code. Returns the record, cleared.
RecordingProcess& install_recording_process();
// Puts the real process and dialog back.
void restore_real_process();
