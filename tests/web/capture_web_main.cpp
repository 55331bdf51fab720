// The capture's hash path and the song's render as a wasm program, for the
// browser tests (tests/web/): the same engine drawing the same show on the
// simulated clock inside the browser, so its hashes can be held against the
// native list, and the live page's frames can be drawn again from the turns
// its loop reports.
//   callMain(["hashes"])  one line per frame, as quorvel_capture --hashes
//   capture_web_song      the soundtrack as the capture writes it (see below)
//   capture_web_replay    redraws a live run's frames (see below)
#include <emscripten.h>

#include <cstdio>
#include <cstring>
#include <vector>

#include "platform/module_player_render.h"
#include "platform/resources.h"
#include "platform/web/page_hooks.h"
#include "runtime/frame_buffer.h"
#include "runtime/timeline.h"
#include "tools/capture/capture_core.h"
#include "tools/capture/frame_hash.h"

namespace {

int print_hashes() {
    start_capture();
    for (int32_t k = 0;; ++k) {
        const CapturedFrame frame = capture_frame(k);
        std::printf("%d %d %d %d %016llx\n", k, frame.order, frame.row, frame.event,
                    static_cast<unsigned long long>(frame_hash(frame_buffer)));
        if (frame.last) break;
    }
    return 0;
}

}  // namespace

// Draws the live run again: from start-up, each turn steps the timeline once
// at the position it read and, where it drew, calls the scene handler, as
// timeline_turn does. Returns the frame of the last drawing turn among the
// first count.
extern "C" EMSCRIPTEN_KEEPALIVE const Pixel* capture_web_replay(const WebTurn* turns,
                                                                uint32_t count) {
    start_capture();
    for (uint32_t i = 0; i < count; ++i) {
        advance_timeline(turns[i].order, turns[i].row);
        if (turns[i].draws != 0) call_scene_handler(turns[i].order, turns[i].row);
    }
    return frame_buffer;
}

// The first frames (stereo 16-bit) of the song rendered in the player's
// chunks, silence after its end, as quorvel_capture --wav writes them;
// null when the music resource is no module.
extern "C" EMSCRIPTEN_KEEPALIVE const int16_t* capture_web_song(int32_t frames) {
    static std::vector<int16_t> song;
    const ResourceBytes music = find_resource("#103", "RAW");
    if (music.data == nullptr || !module_player_render_song(music.data, music.size, 0, &song))
        return nullptr;
    song.resize(2 * static_cast<size_t>(frames), 0);
    return song.data();
}

int main(int argc, char** argv) {
    if (argc == 2 && std::strcmp(argv[1], "hashes") == 0) return print_hashes();
    std::fprintf(stderr, "usage: hashes\n");
    return 2;
}
