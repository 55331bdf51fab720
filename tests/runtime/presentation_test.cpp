#include "runtime/presentation.h"

#include <gtest/gtest.h>

#include <algorithm>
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

// The wait from a frame's read to its flip, the hand-off played forward:
// present ticks on the grid of 0, 50, 100, ... ms; catch-up ticks on 42, 56,
// 70, ... ms; each case gives the latest tick of each that had run.
TEST(WaitToFlip, TheTickThatShowsTheFrameDrawnFromARead) {
    constexpr int64_t ms = 1000000;
    struct Case {
        const char* name;
        int64_t now_ms, draw_ms, present_tick_ms, catch_up_tick_ms;
        int64_t wait_ms;
        bool pending = false;  // a present tick found nothing
    };
    const Case cases[] = {
        {"no tick yet: the typical wait", 5, 10, 0, 0, 40},
        {"read just after a tick", 51, 10, 50, 42, 49},
        {"read late, still finished for the next tick", 80, 10, 50, 42, 20},
        {"finished exactly at the tick", 90, 10, 50, 42, 10},
        {"finished too late: the next catch-up tick", 95, 10, 50, 84, 17},
        {"finished too late, no catch-up tick yet: the present tick after", 95, 10, 50, 0, 55},
        {"drawn for longer than a period: the catch-up before the present tick", 55, 60, 50, 42,
         71},
        {"ticks since the latest stamp count on the grid", 260, 10, 50, 42, 40},
        {"never longer than two periods", 60, 1000, 50, 42, 100},
        {"a tick found nothing: the catch-up shows the frame once finished", 60, 10, 50, 56, 10,
         true},
        {"a tick found nothing, finished just after a catch-up: the present tick", 96, 3, 50, 84, 4,
         true},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(
            presentation_wait_to_flip_ns(c.now_ms * ms, c.draw_ms * ms, c.present_tick_ms * ms,
                                         c.catch_up_tick_ms * ms, 40 * ms, c.pending),
            c.wait_ms * ms)
            << c.name;
    }
}

// The lead asked of the music: half a tick, the wait until the frame drawn
// now is flipped (once the ticks run, the next tick's time), and the display's
// flip to light.
TEST_F(Handoff, TheLeadIsHalfATickTheWaitToTheFlipAndTheDisplaysDelay) {
    display_latency_reset();  // the display's first guess: 10 ms
    // Frames drawn in 5 ms (enough of them for the median to be theirs).
    for (int frame = 0; frame < 15; ++frame)
        presentation_note_frame_read(presentation_now_ns() - 5000000);
    finish_frame();
    advance_to(50);  // the tick has just run: the next is a period away
    // The ticks are stamped on the real clock: allow a slow machine a little.
    EXPECT_NEAR(presentation_lead_ms(), 25 + 50 + 10, 2);
    EXPECT_EQ(presentation_lead_most_ms(), 25u + 100 + 40);
}

// Every turn feeds the timeline, so the music asked for never runs
// backwards from one turn to the next: not when the display's estimate falls.
TEST_F(Handoff, TheMusicAskedForNeverRunsBackwards) {
    display_latency_reset();
    for (int frame = 0; frame < 15; ++frame)
        presentation_note_frame_read(presentation_now_ns() - 5000000);
    finish_frame();
    advance_to(50);
    for (size_t i = 0; i < display_latency_window; ++i) display_latency_record(40000000);
    // Each lead counts from the clock's reading inside the call, between the
    // readings taken before and after it: the later moment asked for is at
    // least the earlier one only if the later call's "after" plus its lead
    // reaches the earlier call's "before" plus its lead.
    const int64_t slow_before = presentation_now_ns();
    const int64_t slow_lead = int64_t{presentation_lead_ms()} * 1000000;
    for (size_t i = 0; i < display_latency_window; ++i) display_latency_record(5000000);
    const int64_t fast_lead = int64_t{presentation_lead_ms()} * 1000000;
    const int64_t fast_after = presentation_now_ns();
    EXPECT_GE(fast_after + fast_lead, slow_before + slow_lead);
    display_latency_reset();
}

// The lead in whole milliseconds: rounded up, and the moment asked for kept
// as the read plus the lead the player is given, so that turns held at the
// same moment never ask for an earlier one, however the reads fall within a
// millisecond.
TEST(PresentationLeadFrom, RoundsUpAndNeverAsksForAnEarlierMoment) {
    constexpr int64_t ms = 1000000;
    const struct {
        const char* name;
        int64_t now, wanted, asked_before;
        uint32_t lead;
    } cases[] = {
        {"a whole millisecond", 1000 * ms, 1075 * ms, 0, 75},
        {"a fraction rounds up", 1000 * ms, 1075 * ms + 200000, 0, 76},
        {"the turn before asked later", 1000 * ms + 300000, 1040 * ms, 1075 * ms + 400000, 76},
        {"the turn before asked for this very read", 1075 * ms, 1040 * ms, 1075 * ms, 0},
        {"nothing wanted before now", 1000 * ms, 990 * ms, 0, 0},
    };
    for (const auto& c : cases) {
        int64_t asked = c.asked_before;
        EXPECT_EQ(presentation_lead_from(c.now, c.wanted, &asked), c.lead) << c.name;
        EXPECT_EQ(asked, c.now + int64_t{c.lead} * ms) << c.name;
        EXPECT_GE(asked, std::max(c.wanted, c.asked_before)) << c.name;
    }
    // Turns a fraction of a millisecond apart while the frame waits: what each
    // wants falls (the flip it foresees is the one already asked for), so the
    // moment stays held, and it never goes back.
    int64_t asked = 0;
    int64_t last = 0;
    for (int64_t turn = 0; turn < 400; ++turn) {
        const int64_t now = 7600 * ms + turn * 317000;
        presentation_lead_from(now, 7682 * ms + 500000 - turn * 1000, &asked);
        EXPECT_GE(asked, last) << "turn " << turn;
        last = asked;
    }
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
