#pragma once
// A window double: the test injects messages, and every call the doubles of
// the platform see is written, in order, into one shared log.
#include <cstdint>
#include <deque>
#include <string>
#include <vector>

#include "platform/window.h"

// Every call to a platform double so far, as text, e.g. "CreateWindow".
std::vector<std::string>& platform_calls();

struct FakeWindow {
    // Script.
    bool refuse_window = false;   // create_window gives null
    intptr_t default_result = 0;  // what the default procedure answers
    // State and record.
    std::deque<WindowMessage> queue;            // waiting messages, delivered in order
    const WindowClass* window_class = nullptr;  // the one registered
    WindowHandle window = nullptr;              // the live window
    std::vector<WindowMessage> defaulted;       // messages that reached the default procedure
};

// Installs a fresh double as window_ops, clears the call log and returns the double.
FakeWindow& install_fake_window();
// Puts the real window table back.
void restore_real_window();
// Queues a message for the live window.
void fake_window_post(uint32_t message, uintptr_t wparam, intptr_t lparam);
// The handle the double gives a window it makes.
WindowHandle fake_window_handle();
