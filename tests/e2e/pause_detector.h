#pragma once
// Tells a pause of the whole machine from a program running late: a thread
// at real-time priority wakes every millisecond and notes every time it woke
// much later than asked. Nothing on the machine can hold such a thread off
// for long; only the virtual machine itself stopping can.
#include <atomic>
#include <cstdint>
#include <thread>
#include <vector>

struct Stall {
    uint64_t from_ns, to_ns;  // monotonic clock
};

struct PauseDetector {
    std::thread thread;
    std::atomic<bool> stop{false};
    bool real_time = false;  // the thread got its real-time priority
    std::vector<Stall> stalls;
};

// Stalls longer than min_ns are noted.
void start_pause_detector(PauseDetector* detector, uint64_t min_ns);
void stop_pause_detector(PauseDetector* detector);

// The longest part of [from_ns, to_ns) the machine was paused.
uint64_t paused_within(const PauseDetector& detector, uint64_t from_ns, uint64_t to_ns);
