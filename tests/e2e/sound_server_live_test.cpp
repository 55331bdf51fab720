// The real intro through real sound servers, as a viewer hears and sees it:
// a private PulseAudio, or PipeWire with its pulse layer, each with one null
// sink whose monitor the test records while the trace shim notes what reaches
// the screen, both on the monotonic clock. The sound must be the offline
// render of the module without a gap, and each beat's jolt must reach the
// screen with its snare.
#include <gtest/gtest.h>
#include <time.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <functional>
#include <numeric>
#include <ostream>
#include <string>
#include <vector>

#include "platform/module_player_render.h"
#include "platform/resources.h"
#include "tests/e2e/intro_run.h"
#include "tests/e2e/monitor_recorder.h"
#include "tests/e2e/pause_detector.h"
#include "tests/e2e/pause_rule.h"
#include "tests/e2e/pipe_ear.h"
#include "tests/e2e/screen_grabber.h"
#include "tests/e2e/show_replay.h"
#include "tests/e2e/song_in_recording.h"
#include "tests/e2e/wine_underflow.h"

namespace {

constexpr double rate = 44100.0;

struct ServerSetup {
    const char* name;
    const char* server;            // pulseaudio or pipewire
    const char* quantum;           // PipeWire's fixed quantum, or ""
    const char* sdl_driver;        // SDL_AUDIODRIVER, or "" for SDL's own pick
    const char* pulse_latency_ms;  // PULSE_LATENCY_MSEC, or ""
    // A fault mid-show: "server" (the sound server's processes stopped with
    // SIGSTOP and continued), "intro" (the intro stopped), "sink" (the sink
    // suspended and resumed), "moved" (the intro's stream moved to another
    // sink and back), or "".
    const char* fault = "";
    double fault_s = 0;  // how long
    // PulseAudio's sink is a pipe sink drained at an exact rate, a second
    // ear whose delay is known by construction (pipe_ear.h), beside the
    // monitor's.
    bool known_delay_ear = false;
    // The Windows build (QUORVEL_WINE_INTRO) under Wine, its screen read
    // from the X server (screen_grabber.h) instead of through the trace shim.
    bool under_wine = false;
    // Busy processes at nice 10 beside the intro for the whole run, as a
    // compile in the background on a two-core desktop.
    int busy_loops = 0;
};

// When the fault comes: well into the first section with jolts, with more
// than five beats after it and its 1.5 s to come back.
constexpr double fault_at_s = 9.0;

// How close each beat's jolt must come to its snare, on every setup: the
// median and every single jolt, in milliseconds. A 20 fps picture places a
// single jolt only on its 50 ms grid, so single jolts get more room than the
// median (the grid alone puts them up to 25 ms either side of their snare).
constexpr double median_bound_ms = 10;
constexpr double jolt_bound_ms = 35;

void PrintTo(const ServerSetup& setup, std::ostream* out) { *out << setup.name; }

// The Wine prefix the Windows runs share, as tools/wine_run.sh finds it.
std::string cached_wine_prefix() {
    const char* prefix = std::getenv("WINEPREFIX");
    if (prefix && *prefix) return prefix;
    const char* cache = std::getenv("QUORVEL_CACHE");
    if (cache && *cache) return std::string(cache) + "/win64/wineprefix";
    const char* xdg = std::getenv("XDG_CACHE_HOME");
    const char* home = std::getenv("HOME");
    const std::string base =
        xdg && *xdg ? std::string(xdg) : std::string(home ? home : "") + "/.cache";
    return base + "/quorvel/win64/wineprefix";
}

// The difference CLOCK_MONOTONIC minus CLOCK_MONOTONIC_RAW (Wine's stamps) now.
int64_t raw_to_monotonic_now_ns() {
    timespec raw{};
    timespec mono{};
    clock_gettime(CLOCK_MONOTONIC_RAW, &raw);
    clock_gettime(CLOCK_MONOTONIC, &mono);
    return (int64_t{mono.tv_sec} - raw.tv_sec) * 1000000000 + (mono.tv_nsec - raw.tv_nsec);
}

// "+12.3 ms" from the time to the nearest of the moments, or "none".
std::string nearest_offset_text(const std::vector<uint64_t>& moments_ns, uint64_t at_ns) {
    if (moments_ns.empty()) return "none";
    double nearest = 0;
    bool first = true;
    for (const uint64_t m : moments_ns) {
        const double d = (static_cast<double>(m) - static_cast<double>(at_ns)) * 1e-6;
        if (first || std::abs(d) < std::abs(nearest)) nearest = d;
        first = false;
    }
    char text[32];
    std::snprintf(text, sizeof text, "%+.1f ms from it", nearest);
    return text;
}

std::vector<std::pair<std::string, std::string>> read_env(const std::string& path) {
    std::vector<std::pair<std::string, std::string>> env;
    std::ifstream in(path);
    std::string line;
    while (std::getline(in, line)) {
        const size_t eq = line.find('=');
        if (eq != std::string::npos) env.emplace_back(line.substr(0, eq), line.substr(eq + 1));
    }
    return env;
}

std::string value_of(const std::vector<std::pair<std::string, std::string>>& env,
                     const std::string& key) {
    for (const auto& e : env) {
        if (e.first == key) return e.second;
    }
    return "";
}

// A recording as the replay's sound clock: each read becomes a "write"
// that started playing when its first frame was heard (as the ear says),
// counted in song frames: the silence of a gap holds the song where it
// stopped, and frames lost across a gap move it on.
SoundClock clock_from_ear(const std::vector<MonitorRead>& reads,
                          const std::function<double(int64_t)>& heard_ns,
                          const SongInRecording& song, int32_t start_order) {
    const auto song_frame_at = [&](int64_t recorded) {
        int64_t shift = song.lead_frames;
        for (const SongInRecording::Gap& g : song.gaps) {
            if (recorded < g.recording_frame) break;
            if (recorded < g.recording_frame + g.frames) return g.recording_frame - shift;
            shift += g.frames - g.frames_lost;
        }
        return recorded - shift;
    };
    SoundClock clock;
    clock.start_order = start_order;
    clock.lead_bytes = 0;
    uint64_t before = 0;
    int64_t song_before = song_frame_at(0);
    for (const MonitorRead& r : reads) {
        const double at = heard_ns(static_cast<int64_t>(before));
        const int64_t song_after = song_frame_at(static_cast<int64_t>(r.frames_after));
        // Before the song, nothing of it: the reads stand at frame 0.
        const int64_t until = std::max<int64_t>(song_after, 0);
        if (until > std::max<int64_t>(song_before, 0) || clock.writes.empty()) {
            // A read that begins in the silence before the song starts the
            // song where its sound begins.
            const int64_t first = std::max<int64_t>(song_before, 0);
            const double start =
                song_before < 0 ? at + static_cast<double>(-song_before) / rate * 1e9 : at;
            if (first == 0 && clock.writes.empty()) {
                clock.writes.push_back({static_cast<uint64_t>(std::max(start, 0.0)), 0});
            }
            clock.writes.push_back(
                {static_cast<uint64_t>(std::max(start, 0.0)), 4 * static_cast<uint64_t>(until)});
        }
        before = r.frames_after;
        song_before = song_after;
    }
    // The intro's clock is checked against the jolt bound below, not here:
    // the replay only has to find which row each frame was drawn at.
    clock.slack_ns = 40000000;
    return clock;
}

double median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v.empty() ? 0 : v[v.size() / 2];
}

struct ServerRun {
    IntroRun run;
    std::string driver;        // the audio driver SDL used
    std::string picture_line;  // the intro's report on the picture's lead
    std::string latency_line;  // the player's own account of its latency
    SongInRecording song;
    std::vector<double> jolt_offsets_ms;
    std::vector<int32_t> jolt_rows;
    std::vector<JoltSeen> jolts;
    std::vector<Stall> stalls;  // the machine's, during the run
    double longest_gap_ms = 0, longest_excused_gap_ms = 0;
    uint64_t longest_pause_ns = 0;  // near a gap in the sound
    uint64_t longest_stall_ns = 0;  // anywhere in the run
    bool pause_detector_real_time = false;
    size_t frames_on_screen = 0;
    int64_t song_frames = 0;
    double block_ms = 0;  // how the sink posts its sound
    // The known-delay ear's account of the same run, where there is one.
    bool known_delay_ear = false;
    std::vector<JoltSeen> known_delay_jolts;
    std::vector<int32_t> known_delay_rows;
    uint64_t ear_underrun_frames = 0;
};

// Each beat's jolt: when its frame reached the screen and when the ear heard
// its snare, for the frames the replay found drawn at a jolt.
void jolts_heard(const Trace& trace, const Replay& replay, const SoundClock& clock,
                 int32_t start_order, std::vector<JoltSeen>* jolts, std::vector<int32_t>* rows) {
    for (const ReplayedFrame& f : replay.frames) {
        if (!f.jolt) continue;
        const double beat_ns =
            heard_at_ns(clock, static_cast<int64_t>(f.row - start_order * 64) * frames_per_row);
        if (beat_ns < 0) continue;
        jolts->push_back({trace.frames[f.live_index].ns, static_cast<uint64_t>(beat_ns)});
        rows->push_back(f.row);
    }
}

// The replay of the screen against one ear's clock; looks a little wider when
// the intro's clock strayed further than the replay looks by default, so that
// the jolts show by how much (wider still costs minutes). Inside the windows
// of the pause rule (a stall of the machine, a fault) the intro's clock may be
// off by as much as the stall lasted, and more while it finds the sound again.
Replay replay_against(const Trace& trace, const std::vector<Stall>& stalls, SoundClock* clock) {
    for (const Stall& s : stalls) {
        clock->loose.push_back({s.from_ns - pause_window_before_ns, s.to_ns + pause_window_after_ns,
                                s.to_ns - s.from_ns + 100000000});
    }
    Replay replay = replay_show(trace, *clock);
    if (replay.mismatch != static_cast<size_t>(-1)) {
        clock->slack_ns = 80000000;
        replay = replay_show(trace, *clock);
    }
    EXPECT_EQ(replay.mismatch, static_cast<size_t>(-1))
        << "frame " << replay.mismatch << " of " << trace.frames.size()
        << " matches no frame the scenes draw at the rows heard around it ("
        << replay.mismatch_first_row << ".." << replay.mismatch_last_row << ")"
        << (replay.gave_up ? ", as far as the search went before its bound on work" : "");
    return replay;
}

ServerRun run_through(const ServerSetup& setup, int32_t start_order, double stop_after_s) {
    ServerRun out;
    const std::string dir = std::string(QUORVEL_BINARY_DIR) + "/e2e_server_" + setup.name;
    const std::string script = std::string(QUORVEL_SOURCE_DIR) + "/tests/e2e/sound_server.sh";
    const std::string fifo = dir + ".fifo";
    PipeEar ear;
    if (setup.known_delay_ear) start_pipe_ear(&ear, fifo);
    const std::string start = script + " " + setup.server + " " + dir + " " +
                              (setup.known_delay_ear ? fifo : std::string(setup.quantum));
    // A private server that does not come up the first time (seen once in
    // many runs, with nothing in its logs) gets a second start before the
    // run counts as failed.
    if (std::system(start.c_str()) != 0 && std::system(start.c_str()) != 0) {
        ADD_FAILURE() << "the " << setup.server << " server did not start twice (" << start << ")";
        return out;
    }
    const auto server_env = read_env(dir + "/env");
    // The server's own processes (the private bus is not the server).
    std::vector<int> server_pids;
    {
        std::ifstream pids(dir + "/pids");
        int pid = 0;
        while (pids >> pid) {
            if (read_file("/proc/" + std::to_string(pid) + "/comm") != "dbus-daemon\n")
                server_pids.push_back(pid);
        }
    }

    MonitorRecorder recorder;
    start_monitor_recorder(&recorder, value_of(server_env, "PULSE_SERVER"));
    ScreenGrabber grabber;
    const std::string wine_prefix = setup.under_wine ? cached_wine_prefix() : "";
    if (setup.under_wine) {
        // A Wine server left from programs started without this display
        // would give the intro its display-less desktop: wait until it has gone.
        std::system(("WINEPREFIX=" + wine_prefix + " wineserver -w 2>/dev/null").c_str());
        if (!std::getenv("QUORVEL_WINE_NO_SCREEN")) start_screen_grabber(&grabber);
    }
    PauseDetector detector;
    start_pause_detector(&detector, 20000000);

    IntroRunOptions options;
    options.intro_path = QUORVEL_INTRO_PATH;
    options.name = std::string("server_") + setup.name;
    options.environment = server_env;
    options.environment.push_back({"QUORVEL_START_ORDER", std::to_string(start_order)});
    options.environment.push_back({"QUORVEL_AUDIO_REPORT", "1"});
    options.unset = {"SDL_DISKAUDIOFILE"};
    if (*setup.sdl_driver) {
        options.environment.push_back({"SDL_AUDIODRIVER", setup.sdl_driver});
    } else {
        options.unset.push_back("SDL_AUDIODRIVER");
    }
    if (*setup.pulse_latency_ms)
        options.environment.push_back({"PULSE_LATENCY_MSEC", setup.pulse_latency_ms});
    options.stop_after_s = stop_after_s;
    if (*setup.fault) {
        options.freeze_at_s = fault_at_s;
        options.freeze_for_s = setup.fault_s;
        if (std::string(setup.fault) == "server") options.freeze_pids = server_pids;
        // The sink suspended and resumed, as a desktop's power saving or a
        // card that stops does: the server stops taking the stream's sound.
        if (std::string(setup.fault) == "sink") {
            const std::string pactl = "PULSE_SERVER=" + value_of(server_env, "PULSE_SERVER") +
                                      " pactl suspend-sink quorvel_sink ";
            options.fault_command = pactl + "1";
            options.end_fault_command = pactl + "0";
        }
        // The intro's stream moved to another sink and back, as a desktop
        // does when headphones are plugged in and pulled out again: the
        // server moves what the stream holds with it, and the timing it
        // reports jumps. The other sink is a second null sink, heard by no
        // ear: the time there is a gap the fault explains.
        if (std::string(setup.fault) == "moved") {
            const std::string pactl =
                "PULSE_SERVER=" + value_of(server_env, "PULSE_SERVER") + " pactl ";
            std::system((pactl + "load-module module-null-sink sink_name=quorvel_other >/dev/null")
                            .c_str());
            const std::string stream = "$(" + pactl + "list short sink-inputs | cut -f1 | head -1)";
            options.fault_command = pactl + "move-sink-input " + stream + " quorvel_other";
            options.end_fault_command = pactl + "move-sink-input " + stream + " quorvel_sink";
        }
    }
    options.give_up_after_s = stop_after_s + 60;
    if (setup.under_wine) {
        const char* exe = std::getenv("QUORVEL_WINE_INTRO");
        options.intro_path = exe ? exe : "";
        options.wrapper = {std::string(QUORVEL_SOURCE_DIR) + "/tools/wine_run.sh"};
        options.trace = false;
        // The prefix the other Windows runs use (the intro's HOME is the
        // run's own), and Wine's word on its PulseAudio stream: when it
        // started to play and when it ran dry (its whole trace, as that is
        // where the start is told: about 65,000 lines a run).
        options.environment.push_back({"WINEPREFIX", wine_prefix});
        options.environment.push_back({"WINEDEBUG", "-all,+timestamp,+pulse"});
        // SDL's software renderer (GDI) unless the caller chose: Wine turns
        // Direct3D into OpenGL, on Xvfb Mesa's software rasterizer, which
        // takes the processor Wine's sound needs and hands frames to the X
        // server well after SDL's present has returned.
        if (!std::getenv("SDL_RENDER_DRIVER")) {
            options.environment.push_back({"SDL_RENDER_DRIVER", "software"});
        }
        // Wine starts slowly, and the show runs to its end.
        options.give_up_after_s = 180;
    }
    std::vector<pid_t> busy;
    busy.reserve(static_cast<size_t>(std::max(setup.busy_loops, 0)));
    for (int i = 0; i < setup.busy_loops; ++i) {
        busy.push_back(start_program({"nice", "-n", "10", "sh", "-c", "while :; do :; done"}, {},
                                     "/dev/null"));
    }
    out.run = run_intro_process(options);
    for (const pid_t pid : busy) {
        if (pid > 0) kill(pid, SIGKILL);
        if (pid > 0) wait_for_exit(pid, std::chrono::seconds(5));
    }
    // Read until the intro has gone, and no further: the desktop after it is
    // no frame of the show.
    const Trace grabbed = setup.under_wine ? stop_screen_grabber(&grabber) : Trace{};
    // What the sink still holds reaches the monitor shortly after.
    const timespec settle{0, 300000000};
    nanosleep(&settle, nullptr);
    if (setup.known_delay_ear) {
        // A pipe sink that no stream plays into renders nothing, so the
        // monitor's last read would wait for ever: a moment of silence played
        // into it lets the recorder end.
        std::system(("PULSE_SERVER=" + value_of(server_env, "PULSE_SERVER") +
                     " timeout 2 pacat --raw --format=s16le --rate=44100 --channels=2 /dev/zero"
                     " >/dev/null 2>&1 &")
                        .c_str());
    }
    const MonitorRecording rec = stop_monitor_recorder(&recorder);
    const PipeEarRecording ear_rec = stop_pipe_ear(&ear);
    stop_pause_detector(&detector);
    {
        // The recording's reads, for a look at how the sink posts its sound.
        std::ofstream reads(dir + ".reads");
        for (const MonitorRead& m : rec.reads) reads << m.ns << ' ' << m.frames_after << '\n';
    }
    std::system((script + " stop " + dir).c_str());

    const std::string errors = read_file(out.run.stderr_path);
    EXPECT_TRUE(out.run.exited) << errors;
    EXPECT_EQ(out.run.exit_code, 0) << errors;
    EXPECT_EQ(rec.error, "");
    EXPECT_EQ(ear_rec.error, "");
    const size_t d = errors.find("audio driver ");
    if (d != std::string::npos) {
        out.latency_line = errors.substr(d, errors.find('\n', d) - d);
        out.driver = out.latency_line.substr(13, out.latency_line.find(',') - 13);
    }
    const size_t p = errors.find("picture lead ");
    if (p != std::string::npos) out.picture_line = errors.substr(p, errors.find('\n', p) - p);

    const ResourceBytes module = find_resource("#103", "RAW");
    std::vector<int16_t> offline;
    EXPECT_TRUE(module_player_render_song(module.data, module.size, start_order, &offline));
    out.song = find_song(rec.samples, offline);
    out.song_frames = static_cast<int64_t>(offline.size() / 2);
    EXPECT_TRUE(out.song.found) << "the song never reached the sink";
    if (!out.song.found) return out;
    EXPECT_FALSE(out.song.corrupt)
        << "the sink heard something else than the song at song frame " << out.song.corrupt_at;
    // It played until it was stopped: all but the last half second before
    // SIGTERM came through.
    EXPECT_GE(static_cast<double>(out.song.frames_matched), (stop_after_s - 4.0) * rate);

    out.pause_detector_real_time = detector.real_time;
    // The fault, where there was one, is judged by the same rule as a pause of
    // the machine: what it disturbed must be back within the bounds 1.5 s after.
    out.stalls = detector.stalls;
    if (out.run.frozen_ns != 0) out.stalls.push_back({out.run.frozen_ns, out.run.thawed_ns});
    for (const Stall& stall : detector.stalls) {
        out.longest_stall_ns = std::max(out.longest_stall_ns, stall.to_ns - stall.from_ns);
    }
    // Under Wine, gaps its own sound layer makes are its own (wine_underflow.h).
    const int64_t raw_to_monotonic = setup.under_wine ? raw_to_monotonic_now_ns() : 0;
    const std::vector<uint64_t> wine_ran_dry =
        setup.under_wine ? wine_underflows(errors, raw_to_monotonic) : std::vector<uint64_t>{};
    const int64_t least_held = least_held_frames(out.latency_line);
    if (setup.under_wine) {
        std::printf(
            "%s: Wine's stream ran dry %zu times; the intro's device held at least %lld "
            "frames at every fill\n",
            setup.name, wine_ran_dry.size(), static_cast<long long>(least_held));
    }
    const WineStreamStart wine_start =
        setup.under_wine ? wine_stream_start(errors, raw_to_monotonic) : WineStreamStart{};
    if (setup.under_wine && wine_start.playing_ns != 0) {
        std::printf(
            "%s: Wine's stream began to play %.1f ms after the intro started it\n", setup.name,
            static_cast<double>(wine_start.playing_ns - wine_start.client_started_ns) * 1e-6);
    } else if (setup.under_wine) {
        std::printf("%s: Wine's trace does not say when its stream began to play\n", setup.name);
    }
    int64_t unexplained_frames_lost = 0;
    std::vector<Stall> wine_stalls;
    for (const SongInRecording::Gap& g : out.song.gaps) {
        const double ms = static_cast<double>(g.frames) / rate * 1e3;
        const double at = monitor_frame_ns(rec, g.recording_frame);
        const uint64_t paused =
            paused_within(detector, static_cast<uint64_t>(at) - pause_window_after_ns,
                          static_cast<uint64_t>(at) + pause_window_before_ns);
        out.longest_pause_ns = std::max(out.longest_pause_ns, paused);
        if (g.altered) {
            std::printf(
                "%s: %.1f ms of sound that is not the song before song frame %lld, the song "
                "back %lld frames on; the longest pause of the machine near it %.1f ms\n",
                setup.name, ms, static_cast<long long>(g.song_frame),
                static_cast<long long>(g.frames_lost), static_cast<double>(paused) * 1e-6);
        }
        if (setup.under_wine) {
            std::printf(
                "%s: a gap of %.1f ms (%lld song frames lost); Wine's nearest underflow "
                "%s\n",
                setup.name, ms, static_cast<long long>(g.frames_lost),
                nearest_offset_text(wine_ran_dry, static_cast<uint64_t>(at)).c_str());
        }
        // Frames lost with no silence would have played before the sound went on.
        const int64_t lost = std::max<int64_t>(0, g.frames_lost);
        const auto lost_ns = static_cast<uint64_t>(static_cast<double>(lost) / rate * 1e9);
        const auto gap_ns = static_cast<uint64_t>(ms * 1e6);
        const bool wines =
            gap_from_wine_underflow(wine_ran_dry, static_cast<uint64_t>(at) - lost_ns,
                                    lost_ns + gap_ns, least_held) ||
            (g.at_start && start_lost_to_wine(wine_start, lost, rate, least_held));
        // What Wine's gap disturbed is judged as after a pause of the machine;
        // where the song's first frames never came, that is everything before.
        if (wines) {
            wine_stalls.push_back(
                {g.at_start ? out.run.start_ns : static_cast<uint64_t>(at) - lost_ns,
                 static_cast<uint64_t>(at) + gap_ns});
        }
        if (wines || gap_excused(out.stalls, static_cast<uint64_t>(at), gap_ns)) {
            out.longest_excused_gap_ms = std::max(out.longest_excused_gap_ms, ms);
        } else {
            out.longest_gap_ms = std::max(out.longest_gap_ms, ms);
            unexplained_frames_lost += lost;
        }
    }
    // A pause of the whole machine may also cost the song frames (the server
    // drops what came too late): lost across an excused gap they are excused
    // with it; anywhere else a lost frame is a fault.
    EXPECT_EQ(unexplained_frames_lost, 0) << "song frames never reached the sink";
    out.stalls.insert(out.stalls.end(), wine_stalls.begin(), wine_stalls.end());

    Trace trace = setup.under_wine ? grabbed : read_trace(out.run.trace_path);
    if (setup.under_wine) {
        EXPECT_EQ(grabber.error, "");
        std::printf("%s: the screen read %llu times, %zu changes seen, the longest read %.1f ms\n",
                    setup.name, static_cast<unsigned long long>(grabber.grabs), trace.frames.size(),
                    grabber.longest_grab_ms);
    }
    out.frames_on_screen = trace.frames.size();
    SoundClock clock = clock_from_ear(
        rec.reads, [&rec](int64_t f) { return monitor_frame_ns(rec, f); }, out.song, start_order);
    // Where the sound stopped being the song (under Wine on a busy machine
    // the sink hears gaps and, now and then, sound out of order), the ear's
    // clock ends: the screen is judged up to half a second before it.
    if (setup.under_wine && out.song.corrupt) {
        const double end_ns = heard_at_ns(clock, out.song.frames_matched) - 5e8;
        const size_t before = trace.frames.size();
        while (!trace.frames.empty() && static_cast<double>(trace.frames.back().ns) > end_ns) {
            trace.frames.pop_back();
        }
        std::printf("%s: the screen judged up to the sound's fault: %zu of %zu changes\n",
                    setup.name, trace.frames.size(), before);
    }
    const Replay replay = replay_against(trace, out.stalls, &clock);
    out.block_ms = static_cast<double>(rec.block_frames) / rate * 1e3;
    jolts_heard(trace, replay, clock, start_order, &out.jolts, &out.jolt_rows);
    for (const JoltSeen& j : out.jolts) out.jolt_offsets_ms.push_back(j.offset_ms());

    // The same screen against the known-delay ear: the sound it drained is
    // the song as well, and when it heard each frame is its own.
    if (setup.known_delay_ear) {
        out.known_delay_ear = true;
        out.ear_underrun_frames = ear_rec.underrun_frames;
        const SongInRecording drained = find_song(ear_rec.samples, offline);
        EXPECT_TRUE(drained.found) << "the song never came through the pipe";
        if (!drained.found) return out;
        EXPECT_FALSE(drained.corrupt)
            << "the pipe carried something else than the song at song frame " << drained.corrupt_at;
        SoundClock drained_clock = clock_from_ear(
            pipe_ear_reads(ear_rec),
            [&ear_rec](int64_t f) { return pipe_ear_frame_ns(ear_rec, f); }, drained, start_order);
        const Replay drained_replay = replay_against(trace, out.stalls, &drained_clock);
        jolts_heard(trace, drained_replay, drained_clock, start_order, &out.known_delay_jolts,
                    &out.known_delay_rows);
    }
    return out;
}

void report(const ServerSetup& setup, const ServerRun& r) {
    const auto& o = r.jolt_offsets_ms;
    std::printf(
        "%s: driver %s; %s; %s; sink posts %.1f ms blocks\n  %zu frames on screen, %zu jolts, jolt "
        "minus snare median %.1f ms, "
        "mean %.1f ms, min %.1f ms, max %.1f ms; song frames through %lld of %lld (%lld lost), %zu "
        "gaps, "
        "longest %.1f ms (%.1f ms during a machine pause, longest pause %.1f ms%s); "
        "peak memory %ld KiB\n",
        setup.name, r.driver.c_str(), r.latency_line.c_str(), r.picture_line.c_str(), r.block_ms,
        r.frames_on_screen, o.size(), median(o),
        o.empty() ? 0 : std::accumulate(o.begin(), o.end(), 0.0) / static_cast<double>(o.size()),
        o.empty() ? 0 : *std::min_element(o.begin(), o.end()),
        o.empty() ? 0 : *std::max_element(o.begin(), o.end()),
        static_cast<long long>(r.song.frames_matched), static_cast<long long>(r.song_frames),
        static_cast<long long>(r.song.frames_lost), r.song.gaps.size(), r.longest_gap_ms,
        r.longest_excused_gap_ms, static_cast<double>(r.longest_pause_ns) * 1e-6,
        r.pause_detector_real_time ? "" : ", pause detector without real-time priority",
        r.run.max_rss_kb);
    // Each jolt by the song row of its beat: a 20 fps picture puts the beats
    // of a steady tempo on a few phases of its 50 ms grid, which shows here.
    std::printf("  jolt minus snare by row:");
    for (size_t i = 0; i < o.size(); ++i) std::printf(" %d:%.1f", r.jolt_rows[i], o[i]);
    std::printf("\n");
    if (r.known_delay_ear) {
        std::printf(
            "  known-delay ear: %zu jolts, median %.1f ms; the converter played %.1f ms of "
            "silence once sound had come (the sink writes nothing once no stream plays)\n  by row:",
            r.known_delay_jolts.size(), median([&] {
                std::vector<double> v;
                for (const JoltSeen& j : r.known_delay_jolts) v.push_back(j.offset_ms());
                return v;
            }()),
            static_cast<double>(r.ear_underrun_frames) / rate * 1e3);
        for (size_t i = 0; i < r.known_delay_jolts.size(); ++i)
            std::printf(" %d:%.1f", r.known_delay_rows[i], r.known_delay_jolts[i].offset_ms());
        std::printf("\n");
    }
    // After a fault: each jolt by its time since the fault ended, and the
    // first one back within the bound for good.
    if (r.run.frozen_ns != 0) {
        std::printf("  %s stopped for %.0f ms; after it (s since: ms):", setup.fault,
                    static_cast<double>(r.run.thawed_ns - r.run.frozen_ns) * 1e-6);
        double back_s = -1;
        for (size_t i = 0; i < r.jolts.size(); ++i) {
            if (r.jolts[i].shown_ns < r.run.thawed_ns) continue;
            const double since = static_cast<double>(r.jolts[i].shown_ns - r.run.thawed_ns) * 1e-9;
            std::printf(" %.2f:%.1f", since, o[i]);
            if (std::abs(o[i]) > jolt_bound_ms) {
                back_s = -1;
            } else if (back_s < 0) {
                back_s = since;
            }
        }
        std::printf("\n  back within %.0f ms for good %.2f s after the fault\n", jolt_bound_ms,
                    back_s);
    }
    std::fflush(stdout);
}

class ThroughASoundServer : public testing::TestWithParam<ServerSetup> {};

// Order 3 (the sphere coming in, jolting) to past the middle of order 5
// (pages 1 and 2, shaking with the beat): three sections with jolts.
constexpr int32_t start_order = 3;
double run_seconds() {
    const char* text = std::getenv("QUORVEL_SERVER_RUN_SECONDS");
    return text && *text ? std::atof(text) : 22.0;
}

// One run through the server, reported and checked on its own: the driver,
// where the delay came from, the sound whole.
void run_and_check(const ServerSetup& setup, ServerRun* out) {
    *out = run_through(setup, start_order, run_seconds());
    const ServerRun& r = *out;
    report(setup, r);
    if (*setup.sdl_driver) {
        EXPECT_EQ(r.driver, setup.sdl_driver);
    } else {
        EXPECT_FALSE(r.driver.empty());
    }
    // Through SDL's PulseAudio driver the player reads the timing of SDL's
    // own stream (PipeWire's pulse layer answers it too).
    if (r.driver == "pulseaudio") {
        EXPECT_NE(r.latency_line.find("from the stream's own timing"), std::string::npos)
            << r.latency_line;
    }
    EXPECT_EQ(r.longest_gap_ms, 0.0)
        << r.song.gaps.size() << " gaps in the sound, not explained by a pause of the machine";
}

// The jolts of both runs, checked together, by the pause rule: those a stall
// of the machine excuses are left out, every other one is held to the bounds.
// Within one run the picture's 50 ms grid keeps one phase to the beat (the
// timer and the sink both run on the machine's clock), and a beat every
// 960 ms lands on five phases of it, 10 ms apart: the middle one, anywhere
// within 5 ms of the true offset, sets that run's median. Two runs bring two
// independent phases.
// One ear's jolts of all runs, judged by the pause rule (held to the bounds
// when the ear is the judge, else only reported); returns the median of those
// judged.
double judge_ear(const ServerSetup& setup, const char* ear, const ServerRun runs[], size_t count,
                 std::vector<JoltSeen> ServerRun::*jolts, std::vector<int32_t> ServerRun::*rows,
                 bool judge) {
    std::vector<double> judged;
    size_t excused = 0;
    for (size_t i = 0; i < count; ++i) {
        const JoltVerdict v = judge_jolts(runs[i].*jolts, runs[i].stalls, jolt_bound_ms);
        judged.insert(judged.end(), v.judged_ms.begin(), v.judged_ms.end());
        excused += v.excused;
        for (const size_t j : judge ? v.out_of_bounds : std::vector<size_t>{}) {
            ADD_FAILURE() << setup.name << " run " << i + 1 << ", " << ear << ": the jolt of row "
                          << (runs[i].*rows)[j] << " came " << (runs[i].*jolts)[j].offset_ms()
                          << " ms from its snare, with no pause of the machine near it";
        }
    }
    const auto [low, high] = std::minmax_element(judged.begin(), judged.end());
    std::printf(
        "%s, %s: %zu runs, %zu jolts judged (%zu excused by pauses or the fault), jolt minus snare "
        "median %.1f ms, mean %.1f ms, min %.1f ms, max %.1f ms\n",
        setup.name, ear, count, judged.size(), excused, median(judged),
        judged.empty() ? 0
                       : std::accumulate(judged.begin(), judged.end(), 0.0) /
                             static_cast<double>(judged.size()),
        judged.empty() ? 0 : *low, judged.empty() ? 0 : *high);
    std::fflush(stdout);
    if (judge) {
        // A run the machine paused through too often to judge says so.
        EXPECT_GE(judged.size(), 8 * count)
            << ear << ": too few jolts outside the pause windows to judge";
        EXPECT_LE(std::abs(median(judged)), median_bound_ms) << ear;
    }
    return median(judged);
}

// A null sink has no converter: when it "plays" a frame is when it posts it
// to its monitor, and the monitor's ear is the judge. A pipe sink drained at
// an exact rate has one, and the ear that drains it is the judge there: the
// pipe sink posts each block to its monitor as it writes it into the FIFO,
// ahead of the drain by what the FIFO holds (the delay it reports), so on it
// the monitor's ear hears every frame early by that much and is only
// reported, with the difference.
void check_jolts(const ServerSetup& setup, const ServerRun runs[], size_t count) {
    const double monitor = judge_ear(setup, "the monitor's ear", runs, count, &ServerRun::jolts,
                                     &ServerRun::jolt_rows, !setup.known_delay_ear);
    if (!setup.known_delay_ear) return;
    const double known =
        judge_ear(setup, "the known-delay ear", runs, count, &ServerRun::known_delay_jolts,
                  &ServerRun::known_delay_rows, true);
    std::printf(
        "%s: the monitor's ear puts the jolts %.1f ms later after their snares than the "
        "known-delay ear\n",
        setup.name, monitor - known);
}

constexpr size_t runs_per_setup = 2;

// Each run on its own (the driver, the delay's source, the sound whole), then
// the jolts of both. Nothing is made again: what a pause of the machine
// disturbs, the pause rule excuses, and everything else counts.
TEST_P(ThroughASoundServer, TheSinkHearsTheSongWholeAndTheJoltsLandWithTheSnares) {
    const ServerSetup& setup = GetParam();
    ServerRun runs[runs_per_setup];
    for (ServerRun& run : runs) run_and_check(setup, &run);
    check_jolts(setup, runs, runs_per_setup);
}

// The Windows build under Wine (QUORVEL_WINE_INTRO names it; make
// test-windows and make sync-windows run it on a 640x480 screen): Wine's
// winepulse plays into a private PulseAudio null sink what the intro gives
// WASAPI, the sink's monitor is recorded and the screen read from the X
// server, on one clock. From order 18 (two orders of pages shaking with the
// beat) to the show's end, so that the intro ends by itself and reports where
// its delay came from. The picture goes out through SDL's software renderer
// (GDI) unless SDL_RENDER_DRIVER says otherwise (direct3d: Wine's Direct3D,
// see the README).
//
// Every screen change must be a frame the scenes draw at the rows heard
// around it, and the sink must hear the song sample for sample, in order, to
// within half a second of its end (the intro closes its device when its clock
// says the last frame was heard; what Wine still holds then is cut). A gap in
// the sound is excused only by a pause of the machine (pause_rule.h) or where
// Wine says its own PulseAudio stream ran dry while the intro's buffer held
// sound (wine_underflow.h).
//
// The jolts are measured and reported; QUORVEL_WINE_JUDGE_SYNC=1 (make
// sync-windows) holds them to the bounds as well. make test does not: after
// its stream runs dry, winepulse writes silence ahead of the sound that its
// clock (IAudioClock) does not count, so every later frame is heard that
// much after the device says, and in a prefix used before, where the show's
// sound starts while Wine is still busy starting up, that happens at the
// start of nearly every run (see the README).
// For comparison: QUORVEL_WINE_SDL_DRIVER=wasapi plays through SDL's own
// WASAPI driver instead; QUORVEL_WINE_NO_SCREEN=1 leaves the screen unread;
// QUORVEL_WINE_RUNS=1 makes one run instead of two.
TEST(UnderWine, TheScreenShowsTheScenesFramesAndTheSinkHearsTheSong) {
    const char* exe = std::getenv("QUORVEL_WINE_INTRO");
    if (!exe || !*exe) GTEST_SKIP() << "QUORVEL_WINE_INTRO names no Windows build of the intro";
    const char* sdl = std::getenv("QUORVEL_WINE_SDL_DRIVER");
    const ServerSetup setup = {
        "wine_pulseaudio", "pulseaudio", "", sdl ? sdl : "", "", "", 0, false, true};
    constexpr int32_t wine_start_order = 18;
    const char* runs_text = std::getenv("QUORVEL_WINE_RUNS");
    const size_t count = runs_text && std::atoi(runs_text) == 1 ? 1 : runs_per_setup;
    ServerRun runs[runs_per_setup];
    for (size_t i = 0; i < count; ++i) {
        ServerRun& r = runs[i];
        r = run_through(setup, wine_start_order, 0);
        report(setup, r);
        EXPECT_EQ(r.run.exit_code, 0);
        if (!sdl) {
            EXPECT_NE(r.latency_line.find("wasapi (direct)"), std::string::npos) << r.latency_line;
            EXPECT_NE(r.latency_line.find("from the device's own clock"), std::string::npos)
                << r.latency_line;
        }
        EXPECT_GE(r.frames_on_screen, 100u) << "too few screen changes seen to judge";
        // The song from the start order on, to within half a second of its end.
        EXPECT_GE(r.song.frames_matched, r.song_frames - static_cast<int64_t>(rate / 2))
            << "the sound stopped "
            << static_cast<double>(r.song_frames - r.song.frames_matched) / rate
            << " s before the song's end";
        EXPECT_EQ(r.longest_gap_ms, 0.0) << r.song.gaps.size() << " gaps in the sound";
    }
    const char* judge = std::getenv("QUORVEL_WINE_JUDGE_SYNC");
    judge_ear(setup, "the monitor's ear", runs, count, &ServerRun::jolts, &ServerRun::jolt_rows,
              judge && std::strcmp(judge, "1") == 0);
}

const ServerSetup setups[] = {
    {"pulseaudio", "pulseaudio", "", "pulseaudio", ""},
    {"pipewire_default_driver", "pipewire", "1024", "", ""},
    {"pipewire_quantum_8192", "pipewire", "8192", "pulseaudio", ""},
    // A sink drained at an exact rate: the suite's ear checked by one whose
    // delay is known by construction.
    {"pulseaudio_known_delay", "pulseaudio", "", "pulseaudio", "", "", 0, true},
    {"pulseaudio_200ms_known_delay", "pulseaudio", "", "", "200", "", 0, true},
    // Faults mid-show, and coming back from them.
    {"pulseaudio_server_stopped", "pulseaudio", "", "pulseaudio", "", "server", 0.5},
    {"pulseaudio_intro_stopped", "pulseaudio", "", "pulseaudio", "", "intro", 0.3},
    {"pulseaudio_sink_suspended", "pulseaudio", "", "pulseaudio", "", "sink", 0.5},
    {"pulseaudio_stream_moved", "pulseaudio", "", "pulseaudio", "", "moved", 0.5},
    // The same move away from a pipe sink and back: the pipe sink's delay is
    // more than the other's by what its FIFO holds (up to 93 ms), and after
    // coming back the picture must find it again, by both ears.
    {"pulseaudio_known_delay_stream_moved", "pulseaudio", "", "pulseaudio", "", "moved", 0.5, true},
    // A compile beside the show on a two-core desktop: two busy processes at
    // nice 10 for the whole run.
    {"pulseaudio_under_load", "pulseaudio", "", "pulseaudio", "", "", 0, false, false, 2},
};

INSTANTIATE_TEST_SUITE_P(Servers, ThroughASoundServer, testing::ValuesIn(setups),
                         [](const testing::TestParamInfo<ServerSetup>& info) {
                             return std::string(info.param.name);
                         });

}  // namespace
