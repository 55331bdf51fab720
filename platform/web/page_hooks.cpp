// What the page asks of the show, and what it may read back (platform/web/index.html
// and the browser tests call these by name):
// - quorvel_web_end: the viewer left (Escape, full screen left): the show
//   ends as it does on a close request.
// - the position the loop reads: where the page's audio worklet plays
//   (sound_output_web.cpp), its timing already holds the audio context's
//   output delay, and the position stands still while the worklet's clock
//   is held (a tab in the background); where SDL's script processor plays,
//   the position allows for the output delay (audio_output_delay.cpp), which
//   the player does not see. Either way it allows for the browser's own wait
//   before a frame presented to the canvas is painted (below).
// - which sound output plays.
// - the turns of the main loop, each the position it read and whether it
//   drew, and which turn's frame is on the canvas: with the scene code, the
//   frame on the canvas can be drawn again anywhere and compared.
// - which instruction-set path the spans and converters take (the page
//   loads the SIMD128 build where the browser has SIMD, see index.html).
#include <SDL.h>
#include <emscripten.h>

#include <cmath>

#include "platform/module_player.h"
#include "platform/web/audio_output_delay.h"
#include "platform/web/page_hooks.h"
#include "platform/web/sound_output_web.h"
#include "raster/simd_paths.h"
#include "runtime/presentation.h"

namespace {

constexpr uint32_t most_turns = 1u << 16;

WebTurn turns[most_turns];
uint32_t turn_count = 0;
int32_t last_drawing_turn = -1;
int32_t shown_turn = -1;
bool order_read = false;  // the turn's first query (the order) is in
uint32_t last_word = 0;   // the position answered last (held with the sound)
bool answered = false;

// The browser paints the canvas at its next animation frame, not when SDL's
// present returns (all that the display's own latency sees on a page): the
// page notes each present and, at its next animation frame, how long that
// present waited; the median of the last 15 waits is how much later than
// the present a frame is painted.
EM_JS(void, paint_note_present, (), {
    var watch = Module["quorvelPaint"];
    if (!watch) {
        watch = Module["quorvelPaint"] = {presentAt : 0, waits : [], median : 0};
        var look = function() {
            if (watch.presentAt > 0) {
                watch.waits.push(performance.now() - watch.presentAt);
                if (watch.waits.length > 15) watch.waits.shift();
                var sorted = watch.waits.slice().sort(function(a, b) { return a - b; });
                watch.median = sorted[sorted.length >> 1];
                watch.presentAt = 0;
            }
            requestAnimationFrame(look);
        };
        requestAnimationFrame(look);
    }
    watch.presentAt = performance.now();
});

EM_JS(double, paint_wait_ms, (), {
    var watch = Module["quorvelPaint"];
    return watch ? Math.min(watch.median, 50) : 0;
});

// The loop reads the order, then the row, then draws if the last frame has
// gone up: frame_ready cannot change between (the ticks run only while the
// loop pumps), so the first query knows whether this turn draws.
uint32_t recorded_position() {
    if (!order_read) {
        // The order's query follows the loop's setting of the lead: the
        // frame is seen the browser's paint wait after its present, so the
        // position asked for is that much later; through SDL's script
        // processor the sound reaches the ear the audio context's output
        // delay later than the player reckons, so it is that much earlier.
        const auto paint = static_cast<uint32_t>(std::lround(paint_wait_ms()));
        const uint32_t lead = presentation_lead_ms() + paint;
        const uint32_t delay = web_sound_output_playing() ? 0 : web_audio_output_delay_ms();
        module_player_set_position_lead_ms(lead > delay ? lead - delay : 0);
    }
    const bool held = answered && web_sound_output_held();
    const uint32_t word = held ? last_word : real_module_player.music_get_position();
    last_word = word;
    answered = true;
    if (turn_count >= most_turns) return word;
    if (!order_read) {
        const bool draws = frame_ready.load(std::memory_order_acquire) == 0;
        turns[turn_count] = WebTurn{static_cast<uint16_t>(word & 0xFFFFu), 0, draws ? 1u : 0u};
        order_read = true;
    } else {
        turns[turn_count].row = static_cast<uint16_t>(word >> 16);
        if (turns[turn_count].draws != 0) last_drawing_turn = static_cast<int32_t>(turn_count);
        ++turn_count;
        order_read = false;
    }
    return word;
}

ModulePlayerOps recording_ops() {
    ModulePlayerOps ops = real_module_player;
    ops.music_get_position = recorded_position;
    return ops;
}

const ModulePlayerOps page_player = recording_ops();

const bool installed = [] {
    module_player = &page_player;
    return true;
}();

}  // namespace

void web_note_presented() {
    shown_turn = last_drawing_turn;
    paint_note_present();
}

extern "C" {

EMSCRIPTEN_KEEPALIVE void quorvel_web_end() {
    SDL_Event quit{};
    quit.type = SDL_QUIT;
    SDL_PushEvent(&quit);
}

EMSCRIPTEN_KEEPALIVE const WebTurn* quorvel_web_turns() { return turns; }
EMSCRIPTEN_KEEPALIVE uint32_t quorvel_web_turn_count() { return turn_count; }
EMSCRIPTEN_KEEPALIVE int32_t quorvel_web_shown_turn() { return shown_turn; }
EMSCRIPTEN_KEEPALIVE uint32_t quorvel_web_output_delay_ms() { return web_audio_output_delay_ms(); }
EMSCRIPTEN_KEEPALIVE const char* quorvel_web_sound_output() {
    return web_sound_output_playing() ? "audio worklet" : "script processor";
}
EMSCRIPTEN_KEEPALIVE const char* quorvel_web_simd_path() {
    return simd_path_name(simd_path_ceiling());
}
}
