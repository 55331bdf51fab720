#pragma once
// The platform doubles every display test runs on: window, display library,
// process exit and dialog. Each test starts from a closed display and ends by
// closing it, so no state leaks from one test into the next.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "display/display.h"
#include "display/display_state.h"
#include "platform/fakes/fake_display_library.h"
#include "platform/fakes/fake_window.h"
#include "platform/fakes/recording_process.h"
#include "runtime/intro.h"

class DisplayFakes : public ::testing::Test {
protected:
    void SetUp() override {
        window = &install_fake_window();
        display = &install_fake_display_library();
        process = &install_recording_process();
        active_converter = nullptr;
        app_active = 0;
        quit_requested = 0;
    }
    void TearDown() override {
        display_close();
        restore_real_process();
        restore_real_display_library();
        restore_real_window();
    }
    // The calls logged since the last mark, and a new mark.
    std::vector<std::string> calls_since_mark() {
        std::vector<std::string> calls(platform_calls().begin() + static_cast<long>(mark),
                                       platform_calls().end());
        mark = platform_calls().size();
        return calls;
    }
    void set_mark() { mark = platform_calls().size(); }

    FakeWindow* window = nullptr;
    FakeDisplay* display = nullptr;
    RecordingProcess* process = nullptr;
    size_t mark = 0;
};

inline std::string description_size() { return std::to_string(sizeof(SurfaceDescription)); }
