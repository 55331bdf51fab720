#include "runtime/presentation.h"

#include <gtest/gtest.h>

#include <vector>

#include "platform/display_latency.h"
#include "platform/fakes/manual_timer_service.h"
#include "platform/fakes/recording_process.h"
#include "runtime/frame_buffer.h"

namespace {

struct Presented {
    uint64_t at_ms;
    const Pixel* frame;
};

std::vector<Presented> presented;
ManualTimerService* clock_state = nullptr;
int presenter_result = 1;

int recording_presenter(const Pixel* frame) {
    presented.push_back({clock_state->now_ms, frame});
    return presenter_result;
}

class Handoff : public ::testing::Test {
protected:
    void SetUp() override {
        clock_state = &install_manual_timer_service();
        presented.clear();
        presenter_result = 1;
        frame_presenter = recording_presenter;
        frame_ready.store(0);
        present_pending.store(0);
        timers = start_timers();
    }
    void TearDown() override {
        stop_timers(timers);
        frame_presenter = saved_presenter;
        restore_real_timer_service();
    }
    // The main thread finishing a frame.
    static void finish_frame() { frame_ready.store(1, std::memory_order_release); }
    static void advance_to(uint64_t ms) { manual_timer_advance(ms - clock_state->now_ms); }

    PresentationTimers timers{};
    const FramePresenter saved_presenter = frame_presenter;
};

TEST_F(Handoff, SteadyRenderingShowsOneFramePerPresentTick) {
    finish_frame();  // the first frame is ready before the first tick
    for (uint64_t tick = 1; tick <= 20; ++tick) {
        advance_to(tick * 50);
        ASSERT_EQ(presented.size(), tick);
        EXPECT_EQ(presented.back().at_ms, tick * 50);
        EXPECT_EQ(presented.back().frame, frame_buffer);
        EXPECT_EQ(frame_ready.load(), 0);
        EXPECT_EQ(present_pending.load(), 0);
        advance_to(tick * 50 + 10);  // drawing the next frame takes 10 ms
        finish_frame();
    }
}

TEST_F(Handoff, LateFrameIsTakenByTheNextCatchUpTick) {
    advance_to(50);  // missed: nothing ready
    EXPECT_TRUE(presented.empty());
    EXPECT_EQ(present_pending.load(), 1);
    advance_to(70);
    finish_frame();  // ready 20 ms after the missed tick
    advance_to(84);  // catch-up ticks fall every 14 ms: 70 already passed, 84 is next
    ASSERT_EQ(presented.size(), 1u);
    EXPECT_EQ(presented[0].at_ms, 84u);
    EXPECT_EQ(present_pending.load(), 0);
    EXPECT_EQ(frame_ready.load(), 0);
}

TEST_F(Handoff, MissMadeGoodByPresentTickLeavesPendingForTheNextFrame) {
    advance_to(99);  // 50 missed; catch-up ticks up to 98 found nothing
    EXPECT_EQ(present_pending.load(), 1);
    finish_frame();
    advance_to(100);  // the 50 ms tick takes it
    ASSERT_EQ(presented.size(), 1u);
    EXPECT_EQ(presented[0].at_ms, 100u);
    EXPECT_EQ(present_pending.load(), 1);
    advance_to(105);
    finish_frame();
    advance_to(112);  // shown by the catch-up tick, not held until 150
    ASSERT_EQ(presented.size(), 2u);
    EXPECT_EQ(presented[1].at_ms, 112u);
    EXPECT_EQ(present_pending.load(), 0);
}

TEST_F(Handoff, CatchUpTickWithNothingReadyKeepsPending) {
    advance_to(50);
    ASSERT_EQ(present_pending.load(), 1);
    advance_to(98);  // catch-up ticks at 56, 70, 84, 98
    EXPECT_TRUE(presented.empty());
    EXPECT_EQ(present_pending.load(), 1);
    EXPECT_EQ(frame_ready.load(), 0);
}

TEST_F(Handoff, FrameCountsAsTakenWhateverThePresenterSaid) {
    presenter_result = 0;  // the back buffer could not be locked
    finish_frame();
    advance_to(50);
    ASSERT_EQ(presented.size(), 1u);
    EXPECT_EQ(frame_ready.load(), 0);
}

// The lead asked of the music: half a tick, the frames' measured wait from
// reading the clock to their flip (the median of the last frames, a wait too
// long to be real counted as two periods), and the display's flip to light.
TEST_F(Handoff, TheLeadIsHalfATickTheWaitFromReadToFlipAndTheDisplaysDelay) {
    display_latency_reset();  // the display's first guess: 10 ms
    struct Case {
        const char* name;
        int64_t read_before_flip_ns;
        uint32_t lead_ms;
    };
    const Case cases[] = {
        {"read 30 ms before the flip", 30000000, 25 + 30 + 10},
        {"read 42 ms before the flip", 42000000, 25 + 42 + 10},
        {"a wait of a second counts as two periods", 1000000000, 25 + 100 + 10},
    };
    uint64_t tick = 0;
    for (const Case& c : cases) {
        // Enough frames for the median to be all this case's.
        for (int frame = 0; frame < 15; ++frame) {
            presentation_note_frame_read(presentation_now_ns() - c.read_before_flip_ns);
            finish_frame();
            advance_to(++tick * 50);
        }
        // The wait is timed on the real clock: allow a slow machine a little.
        EXPECT_NEAR(presentation_lead_ms(), c.lead_ms, 2) << c.name;
    }
    EXPECT_EQ(presentation_lead_most_ms(), 25u + 100 + 40);
}

TEST(StartTimers, ResolutionIsTheFinestTheServiceOffers) {
    const struct {
        TimerCaps caps;
        uint32_t expected;
    } cases[] = {{{1, 500}, 1}, {{16, 10}, 10}, {{5, 5}, 5}};
    for (const auto& c : cases) {
        ManualTimerService& service = install_manual_timer_service();
        service.caps = c.caps;
        const PresentationTimers timers = start_timers();
        EXPECT_EQ(timer_resolution, c.expected);
        ASSERT_GE(service.calls.size(), 4u);
        EXPECT_EQ(service.calls[0].kind, ManualTimerCall::GetDevCaps);
        EXPECT_EQ(service.calls[0].value, 8u);
        EXPECT_EQ(service.calls[1].kind, ManualTimerCall::BeginPeriod);
        EXPECT_EQ(service.calls[1].value, c.expected);
        EXPECT_EQ(service.calls[2].kind, ManualTimerCall::SetEvent);
        EXPECT_EQ(service.calls[2].value, 50u);
        EXPECT_EQ(service.calls[3].kind, ManualTimerCall::SetEvent);
        EXPECT_EQ(service.calls[3].value, 14u);
        stop_timers(timers);
        restore_real_timer_service();
    }
}

TEST(StartTimers, StopKillsThePresentTimerFirst) {
    ManualTimerService& service = install_manual_timer_service();
    const PresentationTimers timers = start_timers();
    service.calls.clear();
    stop_timers(timers);
    ASSERT_EQ(service.calls.size(), 2u);
    EXPECT_EQ(service.calls[0].kind, ManualTimerCall::KillEvent);
    EXPECT_EQ(service.calls[0].value, timers.present_timer);
    EXPECT_EQ(service.calls[1].value, timers.catch_up_timer);
    restore_real_timer_service();
}

TEST(StartTimers, EitherTimerFailingIsFatalAndBothAreTried) {
    for (const uint32_t refused : {50u, 14u}) {
        SCOPED_TRACE(refused);
        ManualTimerService& service = install_manual_timer_service();
        service.refuse_creation = {refused};
        RecordingProcess& process = install_recording_process();
        EXPECT_THROW(start_timers(), ProcessExited);
        restore_real_process();
        restore_real_timer_service();
        ASSERT_EQ(process.messages.size(), 1u);
        EXPECT_EQ(process.messages[0], "Error: cannot initialize timers");
        ASSERT_EQ(process.exits.size(), 1u);
        EXPECT_EQ(process.exits[0], 0);
        int created_attempts = 0;
        for (const ManualTimerCall& call : service.calls) {
            if (call.kind == ManualTimerCall::SetEvent) ++created_attempts;
        }
        EXPECT_EQ(created_attempts, 2);
    }
}

}  // namespace
