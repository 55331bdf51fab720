// One representative frame of each scene handler, and the whole show drawn
// frame by frame on the simulated clock with no output. Each figure is given
// as frames per second and as a ratio to copying one frame with memcpy
// (x_memcpy), the copy timed in the same run.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstring>
#include <ctime>
#include <vector>

#include "effects/backdrop.h"
#include "effects/clouds.h"
#include "effects/scenes.h"
#include "effects/sphere.h"
#include "raster/font.h"
#include "runtime/frame_buffer.h"
#include "runtime/intro.h"
#include "runtime/timeline.h"
#include "tools/capture/capture_core.h"
#include "tools/capture/show_clock.h"

namespace {

void prepare_layers() {
    static bool prepared = false;
    if (prepared) return;
    prepare_picture();
    build_sphere(4.0f);
    load_font_atlas();
    prepare_clouds();
    prepared = true;
}

double thread_seconds() {
    timespec t;
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) + 1e-9 * static_cast<double>(t.tv_nsec);
}

// CPU seconds for one memcpy of a whole frame, like the benchmarks' own
// figures: the median of 31 timings of 20 copies each, so one stall of a
// shared machine does not set the scale.
double frame_memcpy_seconds() {
    static double seconds = 0.0;
    if (seconds > 0.0) return seconds;
    static Pixel source[frame_pixels];
    std::fill_n(source, frame_pixels, backdrop_colour);
    std::vector<double> samples;
    for (int s = 0; s < 31; ++s) {
        const double t0 = thread_seconds();
        for (int i = 0; i < 20; ++i) {
            std::memcpy(frame_buffer, source, sizeof frame_buffer);
            benchmark::ClobberMemory();
        }
        samples.push_back((thread_seconds() - t0) / 20);
    }
    std::nth_element(samples.begin(), samples.begin() + 15, samples.end());
    seconds = samples[15];
    return seconds;
}

void report(benchmark::State& state, int64_t frames) {
    state.counters["fps"] =
        benchmark::Counter(static_cast<double>(frames), benchmark::Counter::kIsRate);
    state.counters["x_memcpy"] =
        benchmark::Counter(static_cast<double>(frames) * frame_memcpy_seconds(),
                           benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

void BM_FrameMemcpy(benchmark::State& state) {
    static Pixel source[frame_pixels];
    for (auto _ : state) {
        std::memcpy(frame_buffer, source, sizeof frame_buffer);
        benchmark::ClobberMemory();
    }
    report(state, state.iterations());
}
BENCHMARK(BM_FrameMemcpy);

// A handler on its own, with the state of a typical frame of its event set
// before every call so that each frame costs the same.
struct HandlerCase {
    SceneHandler handler;
    int32_t flags;
    int32_t row;
    void (*state)();
};

void run_handler(benchmark::State& state, const HandlerCase& c) {
    prepare_layers();
    frame_memcpy_seconds();
    scene_started = 0;
    for (auto _ : state) {
        c.state();
        c.handler(0, c.flags, 8, c.row);
        benchmark::ClobberMemory();
    }
    quit_requested = 0;
    report(state, state.iterations());
}

void sphere_in_place() {
    sphere_motion =
        SphereMotion{{0.0f, 1.0f, 0.02f}, {8.3f, 0.15f, 1.9f}, {0.3f, 0.21f, 0.0f}, 0.5f, 0.1f};
}

const HandlerCase picture_case{scene_picture, 0x01, 0, [] { picture_weight = 128; }};
const HandlerCase clouds_case{scene_clouds, 0x00, 0, [] {
                                  picture_weight = 60;
                                  scene_counter = 120;
                                  cloud_scroll_a = 700;
                                  cloud_scroll_b = 900;
                              }};
const HandlerCase intro_case{scene_sphere_intro, 0x00, 12, [] {
                                 sphere_in_place();
                                 beat_row = 4;  // a new beat every frame: the shaken path
                             }};
const HandlerCase page_case{scene_page, 0x13, 12, [] {
                                sphere_in_place();
                                beat_row = 4;
                                scene_counter = 40;  // page 1 typed in, about half of it showing
                            }};
const HandlerCase logo_case{scene_sphere_logo, 0x01, 0, [] {
                                sphere_in_place();
                                scene_counter = 64;
                            }};
const HandlerCase fade_case{scene_logo_fade, 0x05, 0, [] {
                                scene_counter = 100;
                                shake_level = 100;
                            }};
const HandlerCase end_case{scene_end, 0xFF, 0, [] {}};

void BM_ScenePicture(benchmark::State& s) { run_handler(s, picture_case); }
void BM_SceneClouds(benchmark::State& s) { run_handler(s, clouds_case); }
void BM_SceneSphereIntro(benchmark::State& s) { run_handler(s, intro_case); }
void BM_ScenePage(benchmark::State& s) { run_handler(s, page_case); }
void BM_SceneSphereLogo(benchmark::State& s) { run_handler(s, logo_case); }
void BM_SceneLogoFade(benchmark::State& s) { run_handler(s, fade_case); }
void BM_SceneEnd(benchmark::State& s) { run_handler(s, end_case); }
BENCHMARK(BM_ScenePicture);
BENCHMARK(BM_SceneClouds);
BENCHMARK(BM_SceneSphereIntro);
BENCHMARK(BM_ScenePage);
BENCHMARK(BM_SceneSphereLogo);
BENCHMARK(BM_SceneLogoFade);
BENCHMARK(BM_SceneEnd);

// The whole show as the capture program draws it, from program-start state to
// the frame that ends it; the layers are made once, outside the timing.
void BM_WholeShow(benchmark::State& state) {
    prepare_layers();
    frame_memcpy_seconds();
    int64_t frames = 0;
    for (auto _ : state) {
        reset_show_state();
        for (int32_t k = 0; quit_requested == 0; ++k) {
            capture_frame(k);
            benchmark::ClobberMemory();
            ++frames;
        }
    }
    quit_requested = 0;
    report(state, frames);
}
BENCHMARK(BM_WholeShow)->Unit(benchmark::kMillisecond)->MinTime(2.0);

}  // namespace

BENCHMARK_MAIN();
