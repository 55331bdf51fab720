/*
 * Table-driven tests of window_proc. Each ProcCase gives a message and wparam together with the
 * expected return, quit flag, app_active afterwards and fake calls. Only the unhandled message
 * reaches the default procedure, and it gets all four arguments unchanged. A second test opens the
 * display and checks that pumping delivers posted messages to window_proc, and that WM_CLOSE only
 * raises the quit flag.
 */
#include "display_fakes.h"

namespace {

constexpr uint32_t WM_SIZE = 0x0005;

struct ProcCase {
    const char* name;
    uint32_t message;
    uintptr_t wparam;
    // 0x1234 comes only from the fake default procedure, so a handled message must return its own
    // 0.
    intptr_t result;
    uint8_t quit;
    uint32_t app_active_after;  // app_active starts at 7 in every case
    std::vector<std::string> calls;
};

// 0x311B has VK_ESCAPE (0x1B) as its low byte. 0x1C is the next key code and must not count as
// Escape. 0x80000001 checks that app_active stores the whole wparam, not a boolean.
const ProcCase proc_cases[] = {
    {"Escape quits", WM_KEYDOWN, VK_ESCAPE, 0, 1, 7, {}},
    {"only the low byte names the key", WM_KEYDOWN, 0x311B, 0, 1, 7, {}},
    {"another key does nothing", WM_KEYDOWN, 'A', 0, 0, 7, {}},
    {"a key next to Escape does nothing", WM_KEYDOWN, 0x1C, 0, 0, 7, {}},
    {"close quits and keeps the window", WM_CLOSE, 0, 0, 1, 7, {}},
    {"deactivation", WM_ACTIVATEAPP, 0, 0, 0, 0, {}},
    {"activation", WM_ACTIVATEAPP, 1, 0, 0, 1, {}},
    {"activation keeps all 32 bits", WM_ACTIVATEAPP, 0x80000001u, 0, 0, 0x80000001u, {}},
    {"cursor hidden", WM_SETCURSOR, 0, 0, 0, 7, {"SetCursor null"}},
    {"anything else goes to the default procedure",
     WM_SIZE,
     0x2,
     0x1234,
     0,
     7,
     {"DefWindowProc 0x5"}},
};

class WindowProc : public DisplayFakes, public ::testing::WithParamInterface<ProcCase> {};

TEST_P(WindowProc, HandlesItsFourMessages) {
    const ProcCase& c = GetParam();
    // Makes a passed-on message's result differ from the 0 the handled messages return.
    window->default_result = 0x1234;
    app_active = 7;
    // A non-zero lparam, so a dropped or altered lparam shows in the check on the defaulted call.
    const intptr_t lparam = 0x00500060;
    EXPECT_EQ(window_proc(fake_window_handle(), c.message, c.wparam, lparam), c.result);
    EXPECT_EQ(quit_requested, c.quit);
    EXPECT_EQ(app_active.load(), c.app_active_after);
    EXPECT_EQ(calls_since_mark(), c.calls);
    // rfind with position 0 is a prefix test: only the DefWindowProc case must have recorded a
    // defaulted call.
    if (!c.calls.empty() && c.calls[0].rfind("DefWindowProc", 0) == 0) {
        // Passed on with the same four arguments.
        ASSERT_EQ(window->defaulted.size(), 1u);
        EXPECT_EQ(window->defaulted[0].window, fake_window_handle());
        EXPECT_EQ(window->defaulted[0].message, c.message);
        EXPECT_EQ(window->defaulted[0].wparam, c.wparam);
        EXPECT_EQ(window->defaulted[0].lparam, lparam);
    } else {
        EXPECT_TRUE(window->defaulted.empty());
    }
}

// Parameter names may hold only letters, digits and '_', so every other character becomes '_', as
// "Escape quits" becomes "Escape_quits".
INSTANTIATE_TEST_SUITE_P(Cases, WindowProc, ::testing::ValuesIn(proc_cases),
                         [](const ::testing::TestParamInfo<ProcCase>& info) {
                             std::string name = info.param.name;
                             for (char& ch : name) {
                                 if (!std::isalnum(static_cast<unsigned char>(ch))) ch = '_';
                             }
                             return name;
                         });

using WindowMessages = DisplayFakes;

// The open window's class carries window_proc, so the pump reaches it.
TEST_F(WindowMessages, PumpDeliversToTheOpenWindowsProcedure) {
    ASSERT_EQ(display_open("Quorvel 2002 invitation", 640, 480), 1);
    fake_window_post(WM_ACTIVATEAPP, 1, 0);
    // 'Q' is not Escape, so this message must leave quit_requested at 0.
    fake_window_post(WM_KEYDOWN, 'Q', 0);
    pump_messages();
    EXPECT_EQ(app_active.load(), 1u);
    EXPECT_EQ(quit_requested, 0);
    // One pump drains every posted message, not just the first.
    EXPECT_TRUE(window->queue.empty());

    fake_window_post(WM_CLOSE, 0, 0);
    pump_messages();
    EXPECT_EQ(quit_requested, 1);
    // The close request leaves the window to display_close.
    EXPECT_EQ(window->window, fake_window_handle());
}

}  // namespace
