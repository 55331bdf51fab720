#include "runtime/presentation.h"

#include <algorithm>
#include <chrono>
#include <cstdint>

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
// Main thread only: the latest frames' times from read to ready.
int64_t draw_samples[read_to_flip_window];
size_t draw_count = 0;
size_t draw_next = 0;
std::atomic<int64_t> draw_estimate{0};  // read by whoever asks for the lead
// The moment the latest lead asked the music for.
std::atomic<int64_t> asked_ns{0};
// When the latest tick of each timer ran (0: none since the timers started).
std::atomic<int64_t> present_tick_ns{0};
std::atomic<int64_t> catch_up_tick_ns{0};

constexpr int64_t present_period_ns = int64_t{presentation_period_ms} * 1000000;
constexpr int64_t catch_up_period_ns = int64_t{presentation_catch_up_period_ms} * 1000000;

int64_t median_of(const int64_t* samples, size_t count) {
    int64_t sorted[read_to_flip_window];
    std::copy(samples, samples + count, sorted);
    std::nth_element(sorted, sorted + count / 2, sorted + count);
    return sorted[count / 2];
}

uint32_t nearest_ms(int64_t ns) { return static_cast<uint32_t>((ns + 500000) / 1000000); }

// A tick has just flipped the waiting frame: how long it waited since its read.
void note_frame_flipped() {
    const int64_t waited =
        std::clamp<int64_t>(presentation_now_ns() - frame_read_ns.load(std::memory_order_relaxed),
                            0, presentation_read_to_flip_most_ns);
    read_to_flip_samples[read_to_flip_next] = waited;
    read_to_flip_next = (read_to_flip_next + 1) % read_to_flip_window;
    if (read_to_flip_count < read_to_flip_window) ++read_to_flip_count;
    read_to_flip_estimate.store(median_of(read_to_flip_samples, read_to_flip_count),
                                std::memory_order_relaxed);
}

}  // namespace

int64_t presentation_now_ns() {
    return std::chrono::duration_cast<std::chrono::nanoseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

void presentation_note_frame_read(int64_t read_ns) {
    frame_read_ns.store(read_ns, std::memory_order_relaxed);
    draw_samples[draw_next] =
        std::clamp<int64_t>(presentation_now_ns() - read_ns, 0, presentation_read_to_flip_most_ns);
    draw_next = (draw_next + 1) % read_to_flip_window;
    if (draw_count < read_to_flip_window) ++draw_count;
    draw_estimate.store(median_of(draw_samples, draw_count), std::memory_order_relaxed);
}

int64_t presentation_draw_ns() { return draw_estimate.load(std::memory_order_relaxed); }

int64_t presentation_wait_to_flip_ns(int64_t now_ns, int64_t draw_ns, int64_t present_tick_at_ns,
                                     int64_t catch_up_tick_at_ns, int64_t typical_wait_ns,
                                     bool tick_pending) {
    if (present_tick_at_ns == 0) return typical_wait_ns;
    // The hand-off played forward from the read, tick by tick, as the ticks
    // run it: the earlier deadline first, the present tick on a tie (its
    // timer was made first).
    constexpr int64_t none = INT64_MAX;
    const int64_t most = now_ns + presentation_read_to_flip_most_ns;
    int64_t present_at = present_tick_at_ns + present_period_ns;
    while (present_at <= now_ns) present_at += present_period_ns;
    int64_t catch_up_at = none;
    if (catch_up_tick_at_ns != 0) {
        catch_up_at = catch_up_tick_at_ns + catch_up_period_ns;
        while (catch_up_at <= now_ns) catch_up_at += catch_up_period_ns;
    }
    bool pending = tick_pending;
    const int64_t ready = now_ns + draw_ns;
    for (;;) {
        const bool present = present_at <= catch_up_at;
        const int64_t at = present ? present_at : catch_up_at;
        if (at >= most) return presentation_read_to_flip_most_ns;
        const bool finished = ready <= at;
        bool flipped = false;
        if (present) {
            flipped = finished;
            if (!finished) pending = true;
            present_at += present_period_ns;
        } else {
            flipped = pending && finished;
            if (flipped) pending = false;
            catch_up_at += catch_up_period_ns;
        }
        if (flipped) return at - now_ns;
    }
}

int64_t presentation_read_to_flip_ns() {
    return read_to_flip_estimate.load(std::memory_order_relaxed);
}

uint32_t presentation_lead_ms() {
    const int64_t now = presentation_now_ns();
    const int64_t wait = presentation_wait_to_flip_ns(
        now, presentation_draw_ns(), present_tick_ns.load(std::memory_order_relaxed),
        catch_up_tick_ns.load(std::memory_order_relaxed), presentation_read_to_flip_ns(),
        present_pending.load(std::memory_order_acquire) == 1);
    // The music never runs backwards from one turn to the next (every turn
    // feeds the timeline): the display's estimate may fall, and a frame that
    // missed its tick is shown sooner by the catch-up than the next tick.
    int64_t asked = asked_ns.load(std::memory_order_relaxed);
    const uint32_t lead = presentation_lead_from(
        now, now + int64_t{presentation_row_lead_ms} * 1000000 + wait + display_latency_ns(),
        &asked);
    asked_ns.store(asked, std::memory_order_relaxed);
    return lead;
}

uint32_t presentation_lead_from(int64_t now_ns, int64_t wanted_ns, int64_t* asked_ns) {
    const int64_t lead_ns = std::max<int64_t>(std::max(wanted_ns, *asked_ns) - now_ns, 0);
    const auto lead = static_cast<uint32_t>((lead_ns + 999999) / 1000000);
    *asked_ns = now_ns + int64_t{lead} * 1000000;
    return lead;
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
    present_tick_ns.store(0, std::memory_order_relaxed);
    asked_ns.store(0, std::memory_order_relaxed);
    catch_up_tick_ns.store(0, std::memory_order_relaxed);

    PresentationTimers timers{};
    timers.present_timer = timer_service->set_event(presentation_period_ms, timer_resolution,
                                                    present_tick, 0, TIME_PERIODIC);
    // Made even when the first one failed; both are tested only afterwards.
    timers.catch_up_timer = timer_service->set_event(
        presentation_catch_up_period_ms, timer_resolution, catch_up_tick, 0, TIME_PERIODIC);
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
    present_tick_ns.store(presentation_now_ns(), std::memory_order_relaxed);
    if (frame_ready.load(std::memory_order_acquire) == 1) {
        frame_presenter(frame_buffer);
        note_frame_flipped();
        frame_ready.store(0, std::memory_order_release);
    } else {
        present_pending.store(1, std::memory_order_release);
    }
}

void catch_up_tick(uint32_t, uint32_t, uintptr_t, uintptr_t, uintptr_t) {
    catch_up_tick_ns.store(presentation_now_ns(), std::memory_order_relaxed);
    if (present_pending.load(std::memory_order_acquire) == 1 &&
        frame_ready.load(std::memory_order_acquire) == 1) {
        frame_presenter(frame_buffer);
        note_frame_flipped();
        frame_ready.store(0, std::memory_order_release);
        present_pending.store(0, std::memory_order_release);
    }
}
