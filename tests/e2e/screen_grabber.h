#pragma once
// Watches what an X server shows, from outside the program that draws it: the
// root window's top-left 640x480 is read over and over (MIT-SHM), and every
// change is noted with the monotonic clock and the hash of its colours
// (colour_hash). For programs the trace shim cannot see into, such as the
// Windows build under Wine; run the X screen at 640x480 so that the frame is
// shown pixel for pixel.
#include <atomic>
#include <cstdint>
#include <string>
#include <thread>
#include <vector>

#include "tests/e2e/intro_run.h"

struct ScreenGrabber {
    std::thread thread;
    std::atomic<bool> stop{false};
    std::atomic<bool> started{false};
    std::vector<TracedFrame> frames;
    std::string error;  // empty when the screen could be read
    uint64_t grabs = 0;
    double longest_grab_ms = 0;
};

// Starts reading the screen of DISPLAY. A screen of one colour (the desktop
// before the program's window) is not noted until something else has been
// shown.
void start_screen_grabber(ScreenGrabber* grabber);
// Stops and gives back the changes seen, as a trace of colour hashes. A change
// is placed midway between the last read that did not show it and the end of
// the first that did.
Trace stop_screen_grabber(ScreenGrabber* grabber);
