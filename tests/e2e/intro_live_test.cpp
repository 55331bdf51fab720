// The real intro, end to end, under Xvfb with SDL's disk audio driver: what
// reaches the screen, what is written as sound, and how the run ends.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <numeric>
#include <string>
#include <vector>

#include "platform/module_player_render.h"
#include "platform/resources.h"
#include "tests/e2e/intro_run.h"
#include "tests/e2e/show_replay.h"

namespace {

struct Checked {
    IntroRun run;
    Trace trace;
    SoundClock clock;
    Replay replay;
    int64_t song_samples_written = 0;  // after the lead, equal to the offline render
    int64_t song_samples_offline = 0;
};

// Runs the intro and checks what every run must show: it exits with 0, its
// sound is the offline render of the embedded module from the start order
// on, and every frame on the screen is one the scene code draws at a
// position the music had meanwhile.
Checked run_and_check(const char* name, int32_t start_order, double stop_after_s, double give_up_s,
                      std::vector<std::string> wrapper = {}) {
    Checked c;
    IntroRunOptions options;
    options.wrapper = std::move(wrapper);
    options.intro_path = QUORVEL_INTRO_PATH;
    options.name = name;
    if (start_order > 0)
        options.environment.push_back({"QUORVEL_START_ORDER", std::to_string(start_order)});
    options.stop_after_s = stop_after_s;
    options.give_up_after_s = give_up_s;
    c.run = run_intro_process(options);
    EXPECT_TRUE(c.run.exited) << read_file(c.run.stderr_path);
    EXPECT_EQ(c.run.exit_code, 0) << read_file(c.run.stderr_path);

    const ResourceBytes module = find_resource("#103", "RAW");
    std::vector<int16_t> offline;
    EXPECT_TRUE(module_player_render_song(module.data, module.size, start_order, &offline));
    c.song_samples_offline = static_cast<int64_t>(offline.size());
    const std::vector<int16_t> written = read_audio(c.run.audio_path);
    int64_t lead = 0, matching = 0;
    EXPECT_TRUE(locate_song(written, offline, &lead, &matching))
        << "the song is not in the sound file";
    // Everything written from the song's start on is the render, to the end.
    EXPECT_EQ(lead + matching, static_cast<int64_t>(written.size()));
    c.song_samples_written = matching;

    c.trace = read_trace(c.run.trace_path);
    c.clock.writes = c.trace.writes;
    c.clock.lead_bytes = 2 * lead;
    c.clock.start_order = start_order;
    EXPECT_FALSE(c.trace.frames.empty());
    c.replay = replay_show(c.trace, c.clock);
    EXPECT_EQ(c.replay.mismatch, static_cast<size_t>(-1))
        << "frame " << c.replay.mismatch << " of " << c.trace.frames.size()
        << " matches no frame the scenes draw at the rows heard around it ("
        << c.replay.mismatch_first_row << ".." << c.replay.mismatch_last_row << ")"
        << (c.replay.gave_up ? ", as far as the search went before its bound on work" : "");
    return c;
}

// On-screen time of each jolt minus the time its beat row was heard, in ms.
std::vector<double> jolt_offsets_ms(const Checked& c) {
    std::vector<double> offsets;
    for (const ReplayedFrame& f : c.replay.frames) {
        if (!f.jolt) continue;
        const double beat_ns = heard_at_ns(
            c.clock, static_cast<int64_t>(f.row - c.clock.start_order * 64) * frames_per_row);
        offsets.push_back((static_cast<double>(c.trace.frames[f.live_index].ns) - beat_ns) * 1e-6);
    }
    return offsets;
}

double median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v.empty() ? 0 : v[v.size() / 2];
}

void report(const char* what, const Checked& c) {
    const std::vector<double> offsets = jolt_offsets_ms(c);
    const auto& f = c.trace.frames;
    const double seconds =
        f.size() > 1 ? static_cast<double>(f.back().ns - f.front().ns) * 1e-9 : 0;
    std::printf(
        "%s: %zu frames on screen, %.2f per second, %d never shown; %zu jolts, "
        "jolt after beat mean %.1f ms, median %.1f ms, min %.1f ms, max %.1f ms, %td beyond 30 ms; "
        "peak memory %ld KiB; "
        "%.1f s\n",
        what, f.size(), seconds > 0 ? static_cast<double>(f.size() - 1) / seconds : 0,
        c.replay.hidden_frames, offsets.size(),
        offsets.empty() ? 0
                        : std::accumulate(offsets.begin(), offsets.end(), 0.0) /
                              static_cast<double>(offsets.size()),
        median(offsets), offsets.empty() ? 0 : *std::min_element(offsets.begin(), offsets.end()),
        offsets.empty() ? 0 : *std::max_element(offsets.begin(), offsets.end()),
        std::count_if(offsets.begin(), offsets.end(), [](double o) { return std::abs(o) > 30.0; }),
        c.run.max_rss_kb, c.run.wall_s);
}

// Jolts land on beat rows: in a shaking scene, the first frame drawn at each
// beat row (there is one unless the machine stalled through the whole row)
// starts a shake, and no other frame does; and the jolts reach the screen
// with their beats, within the frame grid around them.
void expect_jolts_on_beats(const Checked& c, int32_t first_row, int32_t last_row) {
    for (const ReplayedFrame& f : c.replay.frames) {
        if (f.jolt) {
            EXPECT_EQ(f.row % 8, 4) << "a jolt off the beat, row " << f.row;
        }
    }
    int32_t beats_drawn = 0;
    for (int32_t row = first_row; row <= last_row; row += 8) {
        const auto first_at_row =
            std::find_if(c.replay.frames.begin(), c.replay.frames.end(),
                         [&](const ReplayedFrame& f) { return f.row == row; });
        // A frame that never reached the screen may have taken the jolt.
        if (first_at_row == c.replay.frames.end() || first_at_row->hidden_before > 0) continue;
        ++beats_drawn;
        EXPECT_TRUE(first_at_row->jolt)
            << "no jolt for the beat at order " << row / 64 << " row " << row % 64;
    }
    EXPECT_GT(beats_drawn, 0);
    // The intro draws each frame for the position heard when it will be on
    // the screen, but frames go up only on the 50 ms ticks: a jolt lands up
    // to half a period either side of its beat, more when the forecast of the
    // upload time is off or the disk audio driver runs behind real time (it
    // does, by a few per cent, and the clock then runs ahead of the file by
    // up to the forecast's cap: -58 ms was seen once in a whole show). So a
    // single jolt may be early by up to two periods, and no more; the typical
    // jolt, the median, must sit within one period of its beat.
    const std::vector<double> offsets = jolt_offsets_ms(c);
    for (const double offset : offsets) {
        EXPECT_GT(offset, -2.0 * static_cast<double>(presentation_period_ms));
    }
    EXPECT_LT(std::abs(median(offsets)), static_cast<double>(presentation_period_ms));
}

// The show ends when its clock reaches the song's last row, and the clock
// runs the lead ahead of the sound: so the run ended no earlier than the lead
// (and the forecast's slack) before the last row was heard, and the sound
// file may stop short of that row. Its start is told from the row before,
// which was written: one row later.
void expect_ended_on_the_last_row(const Checked& c) {
    const int64_t rows_played = (24 - c.clock.start_order) * 64;
    const double row_before_ns = heard_at_ns(c.clock, (rows_played - 2) * int64_t{frames_per_row});
    ASSERT_GT(row_before_ns, 0) << "the song's last rows were never written";
    const double last_row_ns = row_before_ns + frames_per_row / 44100.0 * 1e9;
    EXPECT_GE(static_cast<double>(c.run.end_ns + clock_lead_most_ns + clock_slack_ns), last_row_ns);
}

}  // namespace

TEST(IntroLive, FirstThirtySecondsFollowTheMusic) {
    const Checked c = run_and_check("first_30s", 0, 34.0, 90.0);
    report("first 30 s", c);
    // 30 s of the song reached the sound file (the run started with the
    // window, the layers and the clouds before the music).
    EXPECT_GE(c.song_samples_written, int64_t{2} * 44100 * 28);
    // The sphere comes in at order 2 and jolts from row 4 on, every 8 rows,
    // through order 3 (30.72 s); the last beats may fall after the stop.
    expect_jolts_on_beats(c, 2 * 64 + 4, 3 * 64 + 44);
}

TEST(IntroLive, StartedNearTheEndItPlaysToTheLastRowAndEndsByItself) {
    // Order 19 of 24: the show's last records, the music's last five orders.
    const Checked c = run_and_check("from_order_19", 19, 0, 120.0);
    report("from order 19", c);
    // It ended by itself (no signal was sent): the last row of the timeline
    // was reached (whether the final black frame reached the screen depends
    // on a tick falling before the timers stop, so it is not asked for).
    ASSERT_FALSE(c.replay.frames.empty());
    EXPECT_GE(c.replay.frames.back().row, 23 * 64 + 32);
    expect_ended_on_the_last_row(c);
}

TEST(IntroLive, WithoutASoundDeviceItSaysSoAndExitsWithZero) {
    // ALSA with an empty configuration knows no device: a machine without
    // sound, whatever this one has. SDL must not fall back to a silent driver.
    const std::string empty_config = std::string(QUORVEL_BINARY_DIR) + "/e2e_no_alsa.conf";
    std::FILE* f = std::fopen(empty_config.c_str(), "w");
    ASSERT_NE(f, nullptr);
    std::fclose(f);
    IntroRunOptions options;
    options.intro_path = QUORVEL_INTRO_PATH;
    options.name = "no_sound_device";
    options.trace = false;
    options.environment = {{"SDL_AUDIODRIVER", "alsa"}, {"ALSA_CONFIG_PATH", empty_config}};
    options.give_up_after_s = 60;
    const IntroRun run = run_intro_process(options);
    const std::string errors = read_file(run.stderr_path);
    EXPECT_TRUE(run.exited);
    EXPECT_EQ(run.exit_code, 0);
    EXPECT_NE(errors.find("Error: cannot init fmod!"), std::string::npos) << errors;
    std::remove(empty_config.c_str());
}

// The whole show, about three minutes: run by hand for the measurements,
// QUORVEL_E2E_WHOLE_SHOW=1 tests/tests_e2e_live --gtest_filter=*WholeShow*
// (under tests/run_under_xvfb.sh).
TEST(IntroLive, WholeShow) {
    const char* enabled = std::getenv("QUORVEL_E2E_WHOLE_SHOW");
    if (!enabled || std::string(enabled) != "1") GTEST_SKIP() << "set QUORVEL_E2E_WHOLE_SHOW=1";
    // Under /usr/bin/time -v for the peak memory as it reports it.
    const Checked c = run_and_check("whole_show", 0, 0, 400.0, {"/usr/bin/time", "-v"});
    report("whole show", c);
    const std::string errors = read_file(c.run.stderr_path);
    const size_t rss = errors.find("Maximum resident set size");
    if (rss != std::string::npos)
        std::printf("%s\n", errors.substr(rss, errors.find('\n', rss) - rss).c_str());
    expect_ended_on_the_last_row(c);
    // The shaking scenes: the sphere coming in and pages 1 and 2, then from
    // page 4's last fade to the sphere leaving at (19, 56).
    expect_jolts_on_beats(c, 2 * 64 + 4, 7 * 64 + 60);
    expect_jolts_on_beats(c, 11 * 64 + 52, 19 * 64 + 52);
}
