/*
 * The real POSIX process operations behind process_ops, which tests can replace.
 */
#include "platform/process.h"

#include <sched.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <ctime>

namespace {

void real_exit(int code) {
    std::fflush(stdout);
    std::fflush(stderr);
    std::exit(code);
}

void real_sleep(uint32_t milliseconds) {
    // Zero yields the processor rather than sleeping.
    if (milliseconds == 0) {
        sched_yield();
        return;
    }
    timespec left{static_cast<time_t>(milliseconds / 1000),
                  static_cast<long>(milliseconds % 1000) * 1000000L};
    // A signal that interrupts the sleep resumes it with the time left; 1500 ms starts as 1 s plus
    // 500000000 ns.
    while (nanosleep(&left, &left) != 0 && errno == EINTR) {
    }
}

}  // namespace

const ProcessOps real_process_ops = {real_exit, real_sleep};
const ProcessOps* process_ops = &real_process_ops;

void exit_process(int code) {
    process_ops->exit_process(code);
    std::abort();  // a replacement that returns has broken its contract
}

void sleep_ms(uint32_t milliseconds) { process_ops->sleep_ms(milliseconds); }
