/*
 * Doubles for process_ops and message_box_ops that only record: exits, sleeps and dialog texts go
 * into one RecordingProcess, which is reset at install.
 */
#include "platform/fakes/recording_process.h"

#include "platform/message_box.h"
#include "platform/process.h"

namespace {

RecordingProcess record;

void fake_exit(int code) {
    record.exits.push_back(code);
    // Throwing stops the caller as a real exit would, after the code is recorded.
    throw ProcessExited{code};
}

void fake_sleep(uint32_t milliseconds) { record.sleeps.push_back(milliseconds); }

void fake_show(const char* text, const char* caption) {
    record.messages.push_back(std::string(caption) + ": " + text);
}

const ProcessOps fake_process_ops = {fake_exit, fake_sleep};
const MessageBoxOps fake_message_box_ops = {fake_show};

}  // namespace

RecordingProcess& install_recording_process() {
    record = RecordingProcess{};
    process_ops = &fake_process_ops;
    message_box_ops = &fake_message_box_ops;
    return record;
}

void restore_real_process() {
    process_ops = &real_process_ops;
    message_box_ops = &real_message_box_ops;
}
