// The SDL2 display's chain with the presenter and the pump on two threads, as
// in the show: whatever the timing, the buffer the main thread uploads is
// never the one being written, frames reach the screen in order, and every
// flipped frame is either shown or counted as replaced by a newer one.
// Runs on SDL's dummy video driver, asked for explicitly, so it needs no
// display; the thread sanitizer build runs it too.
#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <thread>

#include "display/display.h"
#include "display/present.h"
#include "platform/sdl/display_sdl.h"
#include "runtime/intro.h"

namespace {

Pixel frame[frame_pixels];
uint64_t shown = 0, replaced = 0, torn = 0, out_of_order = 0, last_colour = 0;

// The frame with flip number n is filled with colour n, so a shown buffer
// that is not one colour was written while it was shown.
void check_shown(uint64_t, uint64_t, uint64_t skipped) {
    const SdlChain* chain = main_window->chain;
    const uint32_t* pixels = reinterpret_cast<const uint32_t*>(chain->memory[chain->front]);
    const uint32_t colour = pixels[0] & 0xFFFFFF;
    for (int32_t i = 1; i < frame_pixels; ++i) {
        if ((pixels[i] & 0xFFFFFF) != colour) {
            ++torn;
            break;
        }
    }
    if (colour <= last_colour) ++out_of_order;
    last_colour = colour;
    ++shown;
    replaced += skipped;
}

TEST(PresentChain, PresenterAndPumpNeverShareABuffer) {
    setenv("SDL_VIDEODRIVER", "dummy", 1);
    setenv("QUORVEL_ALLOW_HEADLESS_VIDEO", "1", 1);
    quit_requested = 0;
    ASSERT_EQ(display_open("Quorvel 2002 invitation", 640, 480), 1);
    pump_messages();  // delivers the activation
    ASSERT_NE(app_active.load(), 0u);
    sdl_screen_set_recorder(check_shown);

    constexpr uint32_t frames = 300;
    std::atomic<uint32_t> flipped{0};
    std::thread presenter([&] {
        for (uint32_t n = 1; n <= frames; ++n) {
            for (Pixel& p : frame) p = n;
            EXPECT_EQ(present_frame(frame), 1);
            flipped.store(n, std::memory_order_release);
        }
    });
    while (flipped.load(std::memory_order_acquire) < frames) pump_messages();
    presenter.join();
    pump_messages();  // the last flip

    sdl_screen_set_recorder(nullptr);
    display_close();
    unsetenv("SDL_VIDEODRIVER");
    unsetenv("QUORVEL_ALLOW_HEADLESS_VIDEO");

    EXPECT_EQ(torn, 0u);
    EXPECT_EQ(out_of_order, 0u);
    EXPECT_EQ(last_colour, frames);
    EXPECT_EQ(shown + replaced, frames);
    EXPECT_GT(shown, 1u);
}

}  // namespace
