#include "runtime/presentation.h"

#include <algorithm>
#include <chrono>

#include "display/present.h"
#include "platform/display_latency.h"
#include "platform/timer_service.h"
#include "runtime/frame_buffer.h"
#include "runtime/intro.h"

std::atomic<uint8_t> frame_ready{0};
std::atomic<uint8_t> present_pending{0};
uint32_t timer_resolution = 0;
FramePresenter frame_presenter = present_frame;

namespace {

// When the frame waiting for the ticks was read (main loop, then the ticks).
std::atomic<int64_t> frame_read_ns{0};
// Timer thread only: the latest frames' times from read to flip.
constexpr size_t read_to_flip_window = 15;
int64_t read_to_flip_samples[read_to_flip_window];
size_t read_to_flip_count = 0;
size_t read_to_flip_next = 0;
std::atomic<int64_t> read_to_flip_estimate{presentation_read_to_flip_first_guess_ns};

uint32_t nearest_ms(int64_t ns) { return static_cast<uint32_t>((ns + 500000) / 1000000); }

// A tick has just flipped the waiting frame: how long it waited since its read.
void note_frame_flipped() {
    const int64_t waited =
        std::clamp<int64_t>(presentation_now_ns() - frame_read_ns.load(std::memory_order_relaxed),
                            0, presentation_read_to_flip_most_ns);
    read_to_flip_samples[read_to_flip_next] = waited;
    read_to_flip_next = (read_to_flip_next + 1) % read_to_flip_window;
    if (read_to_flip_count < read_to_flip_window) ++read_to_flip_count;
    int64_t sorted[read_to_flip_window];
    std::copy(read_to_flip_samples, read_to_flip_samples + read_to_flip_count, sorted);
    std::nth_element(sorted, sorted + read_to_flip_count / 2, sorted + read_to_flip_count);
    read_to_flip_estimate.store(sorted[read_to_flip_count / 2], std::memory_order_relaxed);
}

}  // namespace

int64_t presentation_now_ns() {
    return std::chrono::duration_cast<std::chrono::nanoseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

void presentation_note_frame_read(int64_t read_ns) {
    frame_read_ns.store(read_ns, std::memory_order_relaxed);
}

int64_t presentation_read_to_flip_ns() {
    return read_to_flip_estimate.load(std::memory_order_relaxed);
}

uint32_t presentation_lead_ms() {
    return presentation_row_lead_ms +
           nearest_ms(presentation_read_to_flip_ns() + display_latency_ns());
}

uint32_t presentation_lead_most_ms() {
    return presentation_row_lead_ms +
           nearest_ms(presentation_read_to_flip_most_ns + display_latency_most_ns);
}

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
        note_frame_flipped();
        frame_ready.store(0, std::memory_order_release);
    } else {
        present_pending.store(1, std::memory_order_release);
    }
}

void catch_up_tick(uint32_t, uint32_t, uintptr_t, uintptr_t, uintptr_t) {
    if (present_pending.load(std::memory_order_acquire) == 1 &&
        frame_ready.load(std::memory_order_acquire) == 1) {
        frame_presenter(frame_buffer);
        note_frame_flipped();
        frame_ready.store(0, std::memory_order_release);
        present_pending.store(0, std::memory_order_release);
    }
}
