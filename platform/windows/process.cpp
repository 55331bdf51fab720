// Ending the process and sleeping on Windows.
#include <windows.h>

#include <cstdio>
#include <cstdlib>

#include "platform/process.h"

namespace {

void real_exit(int code) {
    std::fflush(stdout);
    std::fflush(stderr);
    std::exit(code);
}

// Sleep(0) gives up the rest of the time slice, as sched_yield does.
void real_sleep(uint32_t milliseconds) { Sleep(milliseconds); }

}  // namespace

const ProcessOps real_process_ops = {real_exit, real_sleep};
const ProcessOps* process_ops = &real_process_ops;

void exit_process(int code) {
    process_ops->exit_process(code);
    std::abort();  // a replacement that returns has broken its contract
}

void sleep_ms(uint32_t milliseconds) { process_ops->sleep_ms(milliseconds); }
