// The real hand-off: the real timer service runs the two ticks on its thread
// while this thread draws, thousands of frames. Every frame the presenter is
// handed must be complete (one value in every pixel) and follow the previous
// one (none shown twice, none drawn over before it was shown).
#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <thread>

#include "platform/timer_service.h"
#include "runtime/frame_buffer.h"
#include "runtime/presentation.h"

namespace {

std::atomic<uint32_t> shown{0};
std::atomic<uint32_t> torn{0};
std::atomic<uint32_t> out_of_order{0};
uint32_t last_value = 0;  // touched only on the timer thread

int checking_presenter(const Pixel* frame) {
    const Pixel value = frame[0];
    for (int32_t i = 1; i < frame_pixels; ++i) {
        if (frame[i] != value) {
            torn.fetch_add(1);
            break;
        }
    }
    if (value != last_value + 1) out_of_order.fetch_add(1);
    last_value = value;
    shown.fetch_add(1, std::memory_order_release);
    return 1;
}

TEST(Handoff, EveryFrameReachesThePresenterWhole) {
    constexpr uint32_t frames = 1500;
    const FramePresenter saved = frame_presenter;
    frame_presenter = checking_presenter;
    frame_ready.store(0);
    present_pending.store(0);
    // The show's ticks are 50 and 14 ms; short periods run thousands of
    // frames in seconds with the same code on both sides.
    const uint32_t present = real_timer_service.set_event(2, 1, present_tick, 0, TIME_PERIODIC);
    const uint32_t catch_up = real_timer_service.set_event(1, 1, catch_up_tick, 0, TIME_PERIODIC);
    ASSERT_TRUE(present && catch_up);

    uint32_t drawn = 0;
    while (shown.load(std::memory_order_acquire) < frames) {
        if (frame_ready.load(std::memory_order_acquire) == 0 && drawn < frames) {
            ++drawn;
            for (int32_t i = 0; i < frame_pixels; ++i) frame_buffer[i] = drawn;
            frame_ready.store(1, std::memory_order_release);
        } else {
            std::this_thread::yield();
        }
    }
    real_timer_service.kill_event(present);
    real_timer_service.kill_event(catch_up);
    frame_presenter = saved;

    EXPECT_EQ(shown.load(), frames);
    EXPECT_EQ(drawn, frames);
    EXPECT_EQ(torn.load(), 0u);
    EXPECT_EQ(out_of_order.load(), 0u);
}

}  // namespace
