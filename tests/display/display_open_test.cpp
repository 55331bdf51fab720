/*
 * Runs display_open against scripted fakes, one table row per scenario, and checks four things:
 * the return value, the exact ordered calls the fakes record, the chosen pixel converter, and what
 * display_close records afterwards. Each row's script makes the fakes refuse steps before open
 * runs. The expected sequences show the fallback order: display depth 32, then 24, then 16; then a
 * chain with 2 back buffers, then 1, then a lone primary. After each close, every fake object must
 * be released. A second close must record only close_nothing. Separate tests cover close without
 * open and the intro's start-up failure path.
 */
#include <functional>

#include "display_fakes.h"

namespace {

using Calls = std::vector<std::string>;

// Takes the left side by value, so expressions like load + device build a new list and leave the
// shared constants unchanged.
Calls operator+(Calls a, const Calls& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

// Each constant is the exact text the fakes record for one step of display_open; cases join them
// in call order.
const Calls load = {"LoadLibrary ddraw.dll", "GetProcAddress DirectDrawCreate"};
const Calls device = {"DirectDrawCreate"};
const Calls window_made = {
    "RegisterClass Quorvel 2002 invitation",
    "CreateWindow Quorvel 2002 invitation / Quorvel 2002 invitation 0x80080000"};
const Calls exclusive = {"SetCooperativeLevel window 0x11"};
// mode(24) gives "SetDisplayMode 640x480x24"; the size is fixed because every open in this file
// asks for 640x480.
Calls mode(int bits) { return {"SetDisplayMode 640x480x" + std::to_string(bits)}; }
// The count is what the fallback varies; description_size() comes from the fakes, so the expected
// text follows the real struct size.
Calls chain(int back_buffers) {
    return {"CreateSurface size " + description_size() + " flags 0x21 count " +
            std::to_string(back_buffers) + " caps 0x4218"};
}
// Same request with count 0: the last try after every chain is refused.
Calls lone_primary() {
    return {"CreateSurface size " + description_size() + " flags 0x1 count 0 caps 0x4200"};
}
// Recorded after any created surface, the lone primary included.
const Calls attached = {"GetAttachedSurface 0x4"};
// Records the byte size of the pixel-format struct handed to the query.
Calls format() { return {"GetPixelFormat " + std::to_string(sizeof(DisplayPixelFormat))}; }
const Calls saver_off = {"ScreenSaver off"};

// What display_close does after each kind of stop.
const Calls close_nothing = {"DestroyWindow null", "ScreenSaver on"};
// Entry point or device refused: the library was loaded, so only FreeLibrary joins the baseline
// close.
const Calls close_library = {"DestroyWindow null", "FreeLibrary", "ScreenSaver on"};
// Device made but no window: the level is reset against a null window and DestroyWindow gets null.
const Calls close_device_no_window = {"RestoreDisplayMode", "SetCooperativeLevel null 0x8",
                                      "Release device",     "DestroyWindow null",
                                      "FreeLibrary",        "ScreenSaver on"};
const Calls close_device = {"RestoreDisplayMode", "SetCooperativeLevel window 0x8",
                            "Release device",     "DestroyWindow window",
                            "FreeLibrary",        "ScreenSaver on"};
// A primary surface exists, so it is released before the device steps.
const Calls close_all = Calls{"Release primary"} + close_device;

// converter is nullptr in every failing row; close_calls depends on how far open got, not on its
// result.
struct OpenCase {
    const char* name;
    std::function<void(FakeDisplay&, FakeWindow&)> script;
    int result;
    PixelConverter converter;
    Calls open_calls;
    Calls close_calls;
};

const OpenCase open_cases[] = {
    {"everything works", [](FakeDisplay&, FakeWindow&) {}, 1, convert_xrgb32,
     load + device + window_made + exclusive + mode(32) + chain(2) + attached + format() +
         saver_off,
     close_all},
    {"no 32 bits opens at 24", [](FakeDisplay& d, FakeWindow&) { d.refused_depths = {32}; }, 1,
     convert_rgb24,
     load + device + window_made + exclusive + mode(32) + mode(24) + chain(2) + attached +
         format() + saver_off,
     close_all},
    {"only 16 bits opens at 16",
     [](FakeDisplay& d, FakeWindow&) {
         // 32 and 24 refused, so three modes are tried and 16 is kept, giving convert_rgb565.
         d.refused_depths = {32, 24};
     },
     1, convert_rgb565,
     load + device + window_made + exclusive + mode(32) + mode(24) + mode(16) + chain(2) +
         attached + format() + saver_off,
     close_all},
    {"no depth at all",
     [](FakeDisplay& d, FakeWindow&) {
         // Every depth refused: open returns 0 before any surface, so close has no "Release
         // primary".
         d.refused_depths = {32, 24, 16};
     },
     0, nullptr, load + device + window_made + exclusive + mode(32) + mode(24) + mode(16),
     close_device},
    {"one back buffer", [](FakeDisplay& d, FakeWindow&) { d.refused_back_counts = {2}; }, 1,
     convert_xrgb32,
     load + device + window_made + exclusive + mode(32) + chain(2) + chain(1) + attached +
         format() + saver_off,
     close_all},
    {"lone primary has no back buffer",
     [](FakeDisplay& d, FakeWindow&) {
         // Both chains refused, the lone primary is created, but the back-buffer lookup fails:
         // result 0, yet the primary must still be released (close_all).
         d.refused_back_counts = {2, 1};
     },
     0, nullptr,
     load + device + window_made + exclusive + mode(32) + chain(2) + chain(1) + lone_primary() +
         attached,
     close_all},
    {"no surface at all",
     [](FakeDisplay& d, FakeWindow&) {
         // With the lone primary also refused, no surface exists and close falls back to
         // close_device.
         d.refused_back_counts = {2, 1};
         d.refuse_lone_primary = true;
     },
     0, nullptr,
     load + device + window_made + exclusive + mode(32) + chain(2) + chain(1) + lone_primary(),
     close_device},
    {"palette format",
     [](FakeDisplay& d, FakeWindow&) {
         // An 8-bit palette surface has no converter, so open fails after reading the format.
         d.format_flags = DDPF_PALETTEINDEXED8;
         d.bit_count = 8;
     },
     0, nullptr,
     load + device + window_made + exclusive + mode(32) + chain(2) + attached + format(),
     close_all},
    {"unknown masks",
     [](FakeDisplay& d, FakeWindow&) {
         // These masks match no known layout, so no converter is chosen.
         d.bit_count = 32;
         d.red_mask = 0xFF0000;
         d.green_mask = 0xFF00;
         d.blue_mask = 0xFE;
     },
     0, nullptr,
     load + device + window_made + exclusive + mode(32) + chain(2) + attached + format(),
     close_all},
    {"converter follows the surface format, not the mode",
     [](FakeDisplay& d, FakeWindow&) {
         // The mode was set at 32, but the surface reports 16 bits with red in the low bits,
         // giving convert_bgr555.
         d.bit_count = 16;
         d.red_mask = 0x1F;
         d.green_mask = 0x3E0;
         d.blue_mask = 0x7C00;
     },
     1, convert_bgr555,
     load + device + window_made + exclusive + mode(32) + chain(2) + attached + format() +
         saver_off,
     close_all},
    {"pixel format unreadable", [](FakeDisplay& d, FakeWindow&) { d.refuse_pixel_format = true; },
     0, nullptr,
     load + device + window_made + exclusive + mode(32) + chain(2) + attached + format(),
     close_all},
    {"no library",
     [](FakeDisplay& d, FakeWindow&) { d.refuse_load = true; },
     0,
     nullptr,
     {"LoadLibrary ddraw.dll"},
     close_nothing},
    {"no entry point", [](FakeDisplay& d, FakeWindow&) { d.refuse_lookup = true; }, 0, nullptr,
     load, close_library},
    {"no device", [](FakeDisplay& d, FakeWindow&) { d.refuse_device = true; }, 0, nullptr,
     load + device, close_library},
    {"no window shows at the exclusive level",
     [](FakeDisplay&, FakeWindow& w) { w.refuse_window = true; }, 0, nullptr,
     load + device +
         Calls{"RegisterClass Quorvel 2002 invitation",
               "CreateWindow Quorvel 2002 invitation / Quorvel 2002 invitation 0x80080000",
               "SetCooperativeLevel null 0x11"},
     close_device_no_window},
    {"exclusive level refused", [](FakeDisplay& d, FakeWindow&) { d.refuse_exclusive = true; }, 0,
     nullptr, load + device + window_made + exclusive, close_device},
};

class DisplayOpen : public DisplayFakes, public ::testing::WithParamInterface<OpenCase> {};

TEST_P(DisplayOpen, StepsFallbacksAndClose) {
    const OpenCase& c = GetParam();
    // Runs before open so the refusals are in place.
    c.script(*display, *window);

    EXPECT_EQ(display_open("Quorvel 2002 invitation", 640, 480), c.result);
    EXPECT_EQ(calls_since_mark(), c.open_calls);
    // Size is stored even on failure: every row expects 640x480.
    EXPECT_EQ(display_width, 640);
    EXPECT_EQ(display_height, 480);
    EXPECT_EQ(active_converter, c.converter);
    // Handles are only meaningful when open returned 1.
    if (c.result == 1) {
        EXPECT_EQ(main_window, fake_window_handle());
        EXPECT_NE(primary_surface, nullptr);
        EXPECT_NE(back_buffer, nullptr);
    }

    display_close();
    EXPECT_EQ(calls_since_mark(), c.close_calls);
    // Everything given back: the mode restored, the level normal, no objects.
    EXPECT_EQ(display->mode_bits, 0u);
    EXPECT_FALSE(display->exclusive);
    EXPECT_FALSE(display->primary_alive);
    EXPECT_FALSE(display->device_alive);
    EXPECT_EQ(window->window, nullptr);
    EXPECT_EQ(ddraw_library, nullptr);
    EXPECT_EQ(ddraw_device, nullptr);
    EXPECT_EQ(primary_surface, nullptr);
    EXPECT_EQ(main_window, nullptr);
    // A second close finds nothing left to give back.
    display_close();
    // The baseline close still records a null DestroyWindow and the screen saver, but nothing is
    // freed twice.
    EXPECT_EQ(calls_since_mark(), close_nothing);
}

// gtest names must be identifiers: "no 32 bits opens at 24" becomes "no_32_bits_opens_at_24".
INSTANTIATE_TEST_SUITE_P(Cases, DisplayOpen, ::testing::ValuesIn(open_cases),
                         [](const ::testing::TestParamInfo<OpenCase>& info) {
                             std::string name = info.param.name;
                             for (char& ch : name) {
                                 if (!std::isalnum(static_cast<unsigned char>(ch))) ch = '_';
                             }
                             return name;
                         });

using DisplayClose = DisplayFakes;

TEST_F(DisplayClose, WithoutAnyOpenOnlySwitchesTheScreenSaverOn) {
    display_close();
    EXPECT_EQ(calls_since_mark(), close_nothing);
}

TEST_F(DisplayClose, KeepsSizeAndConverterForTheRun) {
    ASSERT_EQ(display_open("Quorvel 2002 invitation", 640, 480), 1);
    display_close();
    EXPECT_EQ(display_width, 640);
    EXPECT_EQ(display_height, 480);
    EXPECT_EQ(active_converter, convert_xrgb32);
}

using DisplayStartUp = DisplayFakes;

// With chains 2 and 1 refused, open fails at the back-buffer lookup; the fake process throws
// ProcessExited where the intro would exit.
TEST_F(DisplayStartUp, NoFlippingChainEndsTheIntroWithCannotInitDdraw) {
    display->refused_back_counts = {2, 1};
    EXPECT_THROW(run_intro(), ProcessExited);
    EXPECT_EQ(process->messages, std::vector<std::string>{"Error: cannot init ddraw!"});
    EXPECT_EQ(process->exits, std::vector<int>{0});
    // After the box, the display is given back in full.
    const Calls calls = calls_since_mark();
    // Checked first so the iterator arithmetic below stays inside the vector.
    ASSERT_GE(calls.size(), close_all.size());
    EXPECT_EQ(Calls(calls.end() - static_cast<long>(close_all.size()), calls.end()), close_all);
}

}  // namespace
