#include "runtime/presentation.h"

#include "display/present.h"
#include "platform/timer_service.h"
#include "runtime/frame_buffer.h"
#include "runtime/intro.h"

std::atomic<uint8_t> frame_ready{0};
std::atomic<uint8_t> present_pending{0};
uint32_t timer_resolution = 0;
FramePresenter frame_presenter = present_frame;

PresentationTimers start_timers() {
    TimerCaps caps{0, 0};
    timer_service->get_dev_caps(&caps, sizeof caps);
    // The finest resolution: the target 0 clamped into [min, max].
    timer_resolution = caps.period_min;
    if (caps.period_max < timer_resolution) timer_resolution = caps.period_max;
    timer_service->begin_period(timer_resolution);

    PresentationTimers timers{};
    timers.present_timer = timer_service->set_event(presentation_period_ms, timer_resolution,
                                                    present_tick, 0, TIME_PERIODIC);
    // Made even when the first one failed; both are tested only afterwards.
    timers.catch_up_timer =
        timer_service->set_event(14, timer_resolution, catch_up_tick, 0, TIME_PERIODIC);
    if (timers.present_timer == 0 || timers.catch_up_timer == 0) {
        fatal_error("cannot initialize timers");
    }
    return timers;
}

void stop_timers(PresentationTimers timers) {
    timer_service->kill_event(timers.present_timer);
    timer_service->kill_event(timers.catch_up_timer);
}

// Both callbacks run on the one service thread, never at the same time.
void present_tick(uint32_t, uint32_t, uintptr_t, uintptr_t, uintptr_t) {
    if (frame_ready.load(std::memory_order_acquire) == 1) {
        frame_presenter(frame_buffer);
        frame_ready.store(0, std::memory_order_release);
    } else {
        present_pending.store(1, std::memory_order_release);
    }
}

void catch_up_tick(uint32_t, uint32_t, uintptr_t, uintptr_t, uintptr_t) {
    if (present_pending.load(std::memory_order_acquire) == 1 &&
        frame_ready.load(std::memory_order_acquire) == 1) {
        frame_presenter(frame_buffer);
        frame_ready.store(0, std::memory_order_release);
        present_pending.store(0, std::memory_order_release);
    }
}
