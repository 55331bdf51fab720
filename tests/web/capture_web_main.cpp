// The capture's hash path and the song's render as a wasm program, for the
// browser tests (tests/web/): the same engine drawing the same show on the
// simulated clock inside the browser, so its hashes can be held against the
// native list, and the live page's frames can be drawn again from the turns
// its loop reports.
//   callMain(["hashes"])  one line per frame, as quorvel_capture --hashes
//   callMain(["paths"])   the path the dispatch takes, then every span path
//                         and converter variant against the scalar one
//   capture_web_song      the soundtrack as the capture writes it (see below)
//   capture_web_replay    redraws a live run's frames (see below)
//   capture_web_jolts     which of a live run's frames began a beat's shake
#include <emscripten.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "display/convert_paths.h"
#include "effects/scenes.h"
#include "platform/module_player_render.h"
#include "platform/resources.h"
#include "platform/web/page_hooks.h"
#include "raster/simd_paths.h"
#include "raster/span_paths.h"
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

// Each span path against the scalar one (which the native tests hold to the
// closed formulas): for every weight, one span in which every channel sees
// every (destination, source) byte pair, then every short length inside
// guard pixels. One line per path and operation: "span <path> <op> ok" or
// where it first differs.
int check_span_paths() {
    constexpr uint32_t pairs = 65536;
    std::vector<Pixel> destination(pairs), source(pairs), expected(pairs), result(pairs);
    for (uint32_t i = 0; i < pairs; ++i) {
        constexpr uint32_t multipliers[4] = {1, 40503, 9973, 52541};  // odd: bijections
        constexpr uint32_t offsets[4] = {0, 12345, 777, 60000};
        for (int c = 0; c < 4; ++c) {
            const uint32_t pair = (i * multipliers[c] + offsets[c]) & 0xFFFF;
            destination[i] |= (pair >> 8) << (8 * c);
            source[i] |= (pair & 0xFF) << (8 * c);
        }
    }
    const char* const ops[] = {"blend",  "blend_inked", "add_weighted", "subtract_weighted",
                               "darken", "add"};
    const auto run = [](const SpanPath& path, int op, Pixel* d, const Pixel* s, int32_t n,
                        int32_t w) {
        switch (op) {
            case 0: path.blend(d, s, n, w); break;
            case 1: path.blend_inked(d, s, n, w); break;
            case 2: path.add_weighted(d, s, n, w); break;
            case 3: path.subtract_weighted(d, s, n, w); break;
            case 4: path.darken(d, n, w); break;
            default: path.add(d, s, n); break;
        }
    };
    int failures = 0;
    for (int32_t p = 0; p < span_path_count(); ++p) {
        const SpanPath& path = span_path_at(p);
        if (&path == &span_path_scalar) continue;
        for (int op = 0; op < 6; ++op) {
            int32_t bad_weight = -1, bad_length = -1;
            uint32_t bad_at = 0;
            for (int32_t w = 0; w < (op == 5 ? 1 : 256) && bad_weight < 0; ++w) {
                expected = destination;
                result = destination;
                run(span_path_scalar, op, expected.data(), source.data(), pairs, w | 0x100);
                run(path, op, result.data(), source.data(), pairs, w | 0x100);
                for (uint32_t i = 0; i < pairs && bad_weight < 0; ++i) {
                    if (result[i] != expected[i]) bad_weight = w, bad_at = i;
                }
            }
            // Lengths 1..40 at every start 0..3 inside guards: the tails too,
            // and nothing written outside the span.
            for (int32_t n = 1; n <= 40 && bad_weight < 0 && bad_length < 0; ++n) {
                for (int32_t at = 8; at < 12; ++at) {
                    std::vector<Pixel> a(destination.begin(), destination.begin() + 64);
                    std::vector<Pixel> b = a;
                    run(span_path_scalar, op, a.data() + at, source.data() + 1000, n, 77);
                    run(path, op, b.data() + at, source.data() + 1000, n, 77);
                    if (a != b) bad_length = n;
                }
            }
            if (bad_weight >= 0) {
                std::printf("span %s %s differs at weight %d, pixel %u\n", path.name, ops[op],
                            bad_weight, bad_at);
            } else if (bad_length >= 0) {
                std::printf("span %s %s differs in a span of %d\n", path.name, ops[op], bad_length);
            } else {
                std::printf("span %s %s ok\n", path.name, ops[op]);
            }
            failures += (bad_weight >= 0 || bad_length >= 0) ? 1 : 0;
        }
    }
    return failures;
}

// Each converter variant against the same converter's scalar one, over every
// count 0..100 at four source alignments, with guard bytes around the
// destination: "convert <variant> ok" or where it first differs.
int check_converter_variants() {
    std::vector<Pixel> source(1024);
    uint32_t x = 12345;
    for (Pixel& p : source) {
        x = x * 1664525u + 1013904223u;
        p = x;
    }
    int failures = 0;
    for (int32_t i = 0; i < converter_variant_count(); ++i) {
        const ConverterVariant& v = converter_variant_at(i);
        const std::string name = v.name;
        if (name.ends_with("/scalar")) continue;
        const std::string scalar_name = name.substr(0, name.find('/')) + "/scalar";
        const ConverterVariant* scalar = nullptr;
        for (int32_t j = 0; j < converter_variant_count(); ++j) {
            if (scalar_name == converter_variant_at(j).name) scalar = &converter_variant_at(j);
        }
        int32_t bad_count = -1;
        for (int32_t count = 0; count <= 100 && scalar != nullptr && bad_count < 0; ++count) {
            for (int32_t at = 0; at < 4; ++at) {
                std::vector<uint8_t> a(4 * 128 + 32, 0xA5), b = a;
                scalar->convert(source.data() + 100 * at + at, a.data() + 16, count);
                v.convert(source.data() + 100 * at + at, b.data() + 16, count);
                if (a != b) bad_count = count;
            }
        }
        if (scalar == nullptr || bad_count >= 0) {
            std::printf("convert %s differs at count %d\n", v.name, bad_count);
            ++failures;
        } else {
            std::printf("convert %s ok\n", v.name);
        }
    }
    return failures;
}

int check_paths() {
    std::printf("path %s\n", simd_path_name(simd_path_ceiling()));
    const int failures = check_span_paths() + check_converter_variants();
    return failures == 0 ? 0 : 1;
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

// The live run drawn again as capture_web_replay does it, marking each
// drawing turn whose frame began a beat's shake (the jolt on the screen): in
// the sphere's scenes that shake on the beat, the frame that set the shake
// to its full swing. marks[i] is 1 for such a turn, else 0.
extern "C" EMSCRIPTEN_KEEPALIVE void capture_web_jolts(const WebTurn* turns, uint32_t count,
                                                       uint8_t* marks) {
    start_capture();
    for (uint32_t i = 0; i < count; ++i) {
        advance_timeline(turns[i].order, turns[i].row);
        marks[i] = 0;
        if (turns[i].draws == 0) continue;
        const TimelineEvent& event = *timeline_cursor;
        const bool shaking = event.handler == scene_sphere_intro ||
                             (event.handler == scene_page && (event.flags & 2) != 0);
        call_scene_handler(turns[i].order, turns[i].row);
        marks[i] = shaking && shake_level == 7 ? 1 : 0;
    }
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
    if (argc == 2 && std::strcmp(argv[1], "paths") == 0) return check_paths();
    std::fprintf(stderr, "usage: hashes | paths\n");
    return 2;
}
