#pragma once
// Tells a pause of the machine from a program running late: on every
// processor a thread pinned to it at real-time priority wakes every
// millisecond and notes every time it woke much later than asked. Nothing on
// the machine can hold such a thread off for long; only the virtual machine
// stopping that processor (or all of them) can, and a virtual machine may
// stop one of its processors while the other runs on.
#include <atomic>
#include <cstdint>
#include <thread>
#include <vector>

struct Stall {
    uint64_t from_ns, to_ns;  // monotonic clock
};

struct PauseDetector {
    std::vector<std::thread> threads;  // one per processor
    std::atomic<bool> stop{false};
    bool real_time = false;     // every thread got its real-time priority and its processor
    std::vector<Stall> stalls;  // of any processor, in order of their start (after stop)
};

// Stalls longer than min_ns are noted.
void start_pause_detector(PauseDetector* detector, uint64_t min_ns);
void stop_pause_detector(PauseDetector* detector);

// The longest part of [from_ns, to_ns) the machine was paused.
uint64_t paused_within(const PauseDetector& detector, uint64_t from_ns, uint64_t to_ns);
