// Start-up and shutdown of the whole intro, with every platform part replaced
// by its double: the order of the steps, each failing step's message, the
// shutdown order, and exit code 0 on every path.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "display/display.h"
#include "display/present.h"
#include "effects/backdrop.h"
#include "effects/clouds.h"
#include "effects/sphere.h"
#include "platform/fakes/fake_display_library.h"
#include "platform/fakes/fake_module_player.h"
#include "platform/fakes/fake_window.h"
#include "platform/fakes/manual_timer_service.h"
#include "platform/fakes/recording_process.h"
#include "platform/resources.h"
#include "raster/font.h"
#include "runtime/intro.h"
#include "runtime/presentation.h"
#include "runtime/timeline.h"

namespace {

// The doubles below wrap the fake player and the manual timer service so that
// their calls land in the one platform call log, in order, and so that the
// show's clock runs as the main loop polls it.
const ModulePlayerOps* fake_player = nullptr;
const TimerServiceOps* manual_timers = nullptr;
ManualTimerService* timer_state = nullptr;
uint64_t ms_per_query = 0;  // simulated time that passes with each position query
int position_queries = 0;
bool escape_at_timer_start = false;
// What was ready when the timers were asked for their capabilities.
bool layers_ready_before_timers = false;

void log(const std::string& call) { platform_calls().push_back(call); }

uint32_t player_version() {
    log("player version");
    return fake_player->get_version();
}
int32_t player_init(int32_t device, uint32_t frequency, uint32_t flags) {
    log("player init");
    return fake_player->init(device, frequency, flags);
}
int32_t player_load(int32_t from_memory, const void* file, uint32_t offset, uint32_t length,
                    uint32_t flags) {
    log("player load");
    return fake_player->music_load(from_memory, file, offset, length, flags);
}
int32_t player_play() {
    log("player play");
    return fake_player->music_play();
}
// The position of a module playing since the manual clock's 0: 120 ms a row.
uint32_t player_position() {
    ++position_queries;
    manual_timer_advance(ms_per_query);
    const uint64_t row = timer_state->now_ms / 120;
    const uint32_t order = static_cast<uint32_t>(std::min<uint64_t>(row / 64, 23));
    const uint32_t row_in_order = row / 64 > 23 ? 63 : static_cast<uint32_t>(row % 64);
    return order | row_in_order << 16;
}
int32_t player_free() {
    log("player free");
    return fake_player->free();
}
const ModulePlayerOps logging_player = {player_version, player_init,     player_load,
                                        player_play,    player_position, player_free};

uint32_t timer_caps(TimerCaps* caps, uint32_t size) {
    log("timer caps");
    layers_ready_before_timers = font_atlas != nullptr && (background_picture[0] >> 24) == 0xFFu &&
                                 sphere_vertices[0].y == 4.0f && bright_clouds[0] != 0;
    if (escape_at_timer_start) fake_window_post(WM_KEYDOWN, VK_ESCAPE, 0);
    return manual_timers->get_dev_caps(caps, size);
}
uint32_t timer_begin(uint32_t period) { return manual_timers->begin_period(period); }
uint32_t timer_set(uint32_t delay, uint32_t resolution, TimerCallback callback, uintptr_t user,
                   uint32_t kind) {
    log("timer set " + std::to_string(delay));
    return manual_timers->set_event(delay, resolution, callback, user, kind);
}
uint32_t timer_kill(uint32_t id) {
    log("timer kill " + std::to_string(id));
    return manual_timers->kill_event(id);
}
const TimerServiceOps logging_timers = {timer_caps, timer_begin, timer_set, timer_kill};

int presented_frames = 0;
int counting_presenter(const Pixel*) {
    ++presented_frames;
    return 1;
}

class Startup : public ::testing::Test {
protected:
    void SetUp() override {
        saved_resources = installed_resource_table();
        window = &install_fake_window();
        display = &install_fake_display_library();
        player = &install_fake_module_player();
        fake_player = module_player;
        module_player = &logging_player;
        timer_state = &install_manual_timer_service();
        manual_timers = timer_service;
        timer_service = &logging_timers;
        process = &install_recording_process();
        frame_presenter = counting_presenter;
        presented_frames = 0;
        position_queries = 0;
        ms_per_query = 25;
        escape_at_timer_start = false;
        layers_ready_before_timers = false;
        quit_requested = 0;
        frame_ready.store(0);
        present_pending.store(0);
    }
    void TearDown() override {
        frame_presenter = present_frame;
        restore_real_process();
        restore_real_timer_service();
        restore_real_module_player();
        restore_real_display_library();
        restore_real_window();
        install_resource_table(saved_resources.table, saved_resources.count);
        quit_requested = 0;
        frame_ready.store(0);
    }

    // Runs the intro to its end; the double's exit throws instead of ending.
    void run() { EXPECT_THROW(run_intro(), ProcessExited); }

    size_t position_of(const std::string& call) const {
        const auto& calls = platform_calls();
        const auto it = std::find_if(calls.begin(), calls.end(),
                                     [&](const std::string& c) { return c.rfind(call, 0) == 0; });
        return it == calls.end() ? calls.size() : static_cast<size_t>(it - calls.begin());
    }
    size_t count_of(const std::string& call) const {
        const auto& calls = platform_calls();
        return static_cast<size_t>(
            std::count_if(calls.begin(), calls.end(),
                          [&](const std::string& c) { return c.rfind(call, 0) == 0; }));
    }
    void expect_closed_and_exited() const {
        EXPECT_FALSE(display->device_alive);
        EXPECT_FALSE(display->primary_alive);
        EXPECT_EQ(display->mode_bits, 0u);  // the desktop mode is back
        EXPECT_EQ(window->window, nullptr);
        EXPECT_EQ(count_of("ScreenSaver on"), 1u);
        ASSERT_EQ(process->exits.size(), 1u);
        EXPECT_EQ(process->exits[0], 0);
    }

    ResourceTable saved_resources{};
    FakeWindow* window = nullptr;
    FakeDisplay* display = nullptr;
    FakeModulePlayer* player = nullptr;
    RecordingProcess* process = nullptr;
};

TEST_F(Startup, RunsTheWholeShowAndShutsDownInOrder) {
    run();
    const std::vector<std::string> order = {
        "LoadLibrary ddraw.dll", "CreateWindow", "SetDisplayMode",      "ScreenSaver off",
        "player version",        "player init",  "player load",         "timer caps",
        "timer set 50",          "timer set 14", "player play",         "timer kill 1",
        "timer kill 2",          "player free",  "DestroyWindow window"};
    for (size_t i = 1; i < order.size(); ++i) {
        SCOPED_TRACE(order[i]);
        EXPECT_LT(position_of(order[i - 1]), position_of(order[i]));
        EXPECT_LT(position_of(order[i]), platform_calls().size());
    }
    EXPECT_TRUE(layers_ready_before_timers);
    EXPECT_TRUE(process->messages.empty());
    // The last record's scene ended the show: the cursor stands on (23, 63).
    EXPECT_EQ(timeline_cursor, timeline + timeline_length - 2);
    EXPECT_EQ(quit_requested, 1);
    EXPECT_GT(presented_frames, 3000);  // one frame per 50 ms tick over about 184 s
    expect_closed_and_exited();
}

TEST_F(Startup, EscapeDuringStartUpRendersExactlyOneFrame) {
    escape_at_timer_start = true;
    ms_per_query = 0;  // no tick falls: the frame stays waiting
    run();
    EXPECT_EQ(position_queries, 2);  // one turn: order and row
    EXPECT_EQ(frame_ready.load(), 1);
    EXPECT_EQ(timeline_cursor, timeline);
    EXPECT_EQ(scene_started, 0);  // the first scene has had its first call
    EXPECT_TRUE(process->messages.empty());
    expect_closed_and_exited();
}

struct FailureCase {
    const char* what;
    void (*arrange)(FakeDisplay&, FakeModulePlayer&, ManualTimerService&);
    const char* message;
    const char* last_step;  // the last platform call that start-up made
};

const FailureCase failure_cases[] = {
    {"no display",
     [](FakeDisplay& d, FakeModulePlayer&, ManualTimerService&) { d.refuse_load = true; },
     "Error: cannot init ddraw!", "LoadLibrary ddraw.dll"},
    {"wrong player version",
     [](FakeDisplay&, FakeModulePlayer& p, ManualTimerService&) { p.version = 0x30002; },
     "Error: cannot init fmod!", "player version"},
    {"no sound device",
     [](FakeDisplay&, FakeModulePlayer& p, ManualTimerService&) { p.init_result = 0; },
     "Error: cannot init fmod!", "player init"},
    {"module refused",
     [](FakeDisplay&, FakeModulePlayer& p, ManualTimerService&) { p.load_result = 0; },
     "Error: cannot init fmod!", "player load"},
    {"no timer",
     [](FakeDisplay&, FakeModulePlayer&, ManualTimerService& t) { t.refuse_creation = {14}; },
     "Error: cannot initialize timers", "timer set 14"},
};

TEST_F(Startup, EachFailingStepShowsItsMessageOnceClosesAndExitsWithZero) {
    for (const FailureCase& c : failure_cases) {
        SCOPED_TRACE(c.what);
        TearDown();
        SetUp();
        c.arrange(*display, *player, *timer_state);
        run();
        ASSERT_EQ(process->messages.size(), 1u);
        EXPECT_EQ(process->messages[0], c.message);
        EXPECT_LT(position_of(c.last_step), platform_calls().size());
        EXPECT_EQ(count_of("player play"), 0u);
        EXPECT_EQ(count_of("player free"), 0u);  // a failed start-up leaves the player alone
        expect_closed_and_exited();
    }
}

TEST_F(Startup, MissingPictureIsFatal) {
    // The table holds a module but no picture.
    static const uint8_t module_bytes[64] = {1};
    static const EmbeddedResource only_music[] = {
        {"#103", "RAW", module_bytes, sizeof module_bytes}};
    install_resource_table(only_music, 1);
    run();
    ASSERT_EQ(process->messages.size(), 1u);
    EXPECT_EQ(process->messages[0], "Error: cannot lock resources!");
    EXPECT_EQ(count_of("timer caps"), 0u);
    expect_closed_and_exited();
}

}  // namespace
