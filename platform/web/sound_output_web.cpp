// The page's own sound output: an AudioWorklet on the page's audio context
// (the one SDL would use, Module.SDL2.audioContext). Its processor runs on
// the browser's audio thread and plays frames queued to it through its port,
// silence when the queue is empty; the player's fill runs on the page's one
// thread, from the loop's pump (web_loop.cpp) and whenever the processor
// reports, and keeps queued_target_ms of sound ahead of the processor.
//
// The processor reports now and then which of our frames it is about to
// play and at which frame of the context's time; the context's output
// timestamp says when a moment of its time leaves the speaker on
// performance.now()'s clock, which is the monotonic clock the player reads
// (emscripten's steady_clock). So the timing handed to the player is the
// frame heard and when, with everything the browser holds after the
// processor already in it: the page does not add the output delay again
// (page_hooks.cpp).
//
// The processor is plain JavaScript, made into a module from a Blob URL, so
// the page needs nothing beyond its one .js and .wasm and works from any
// static host (no shared memory, no threads). Where the context has no
// AudioWorklet or the module will not load, open fails and SDL's script
// processor plays, as it did before (the player's report names the driver).
//
// QUORVEL_WEB_OUTPUT_DELAY=off in the program's environment takes each frame
// as heard when the context renders it: the output delay left out, to show
// what allowing for it does.
#include "platform/web/sound_output_web.h"

#include <emscripten.h>

#include <cstdlib>
#include <cstring>

#include "platform/sound_output.h"

namespace {

// What is kept queued ahead of the processor. The page's thread is held by
// the engine's turns (a frame's drawing, a few milliseconds), the browser's
// own work and, on a busy machine, the scheduler; the queue must outlast the
// holds it is meant to ride through, or the sound has a gap. The sync run
// counts a hold of more than 75 ms as a stall of the page (tests/web/
// sync_rule.js); a quarter of a second is over three of those. It costs no
// delay between picture and sound (the clock is placed by the processor's
// reports, not by the queue's length), only memory; the position log (1.7 s
// of chunks) holds far more.
constexpr uint32_t queued_target_ms = 250;

SoundOutputFill fill_callback = nullptr;
uint32_t fill_frames = 0;
uint32_t target_frames = 0;
int64_t written = 0;
int64_t first_sound = -1;  // our first frame that is not silent, once given
bool opened = false;
bool filling = false;
int16_t buffer[2 * 4096];

// Makes the processor's module and node on the page's audio context: 1 when
// it plays, else 0 and a line on the console saying why. Waits for the
// module (ASYNCIFY): the page's loop is not yet running when the player opens.
EM_ASYNC_JS(int, worklet_start, (uint32_t frame_rate, int no_output_delay), {
    var fail = function(why) {
        err("sound: " + why + "; SDL's script processor plays instead");
        return 0;
    };
    var context = Module["SDL2"] ? Module["SDL2"].audioContext : null;
    if (!context) return fail("no audio context");
    if (!context.audioWorklet || typeof AudioWorkletNode == "undefined")
        return fail("no AudioWorklet");
    if (context.sampleRate != frame_rate)
        return fail("the audio context runs at " + context.sampleRate + " Hz");
    // The processor: plays the queued chunks (interleaved stereo floats) and,
    // every eighth quantum or when the queue runs dry or fills again, says
    // which of our frames begins the quantum and at which context frame.
    // clang-format off
    var source = [
        "class QuorvelFeed extends AudioWorkletProcessor {",
        "  constructor() {",
        "    super(); this.queue = []; this.read = 0; this.played = 0; this.quanta = 0;",
        "    this.dry = true; this.begun = false; this.dryFrames = 0; this.gaps = 0;",
        "    this.stopped = false;",
        "    this.port.onmessage = e => {",
        "      if (e.data === 'stop') this.stopped = true; else this.queue.push(e.data);",
        "    };",
        "  }",
        "  process(inputs, outputs) {",
        "    const left = outputs[0][0], right = outputs[0][1], n = left.length;",
        "    const first = this.played, at = currentFrame, fed = this.queue.length > 0;",
        "    let i = 0;",
        "    while (i < n && this.queue.length) {",
        "      const chunk = this.queue[0];",
        "      while (i < n && this.read < chunk.length) {",
        "        left[i] = chunk[this.read]; right[i] = chunk[this.read + 1];",
        "        this.read += 2; ++i;",
        "      }",
        "      if (this.read == chunk.length) { this.queue.shift(); this.read = 0; }",
        "    }",
        "    for (let k = i; k < n; ++k) { left[k] = 0; right[k] = 0; }",
        "    this.played += i;",
        "    if (i > 0) this.begun = true;",
        "    const dry = i < n;",
        "    if (dry && this.begun && !this.stopped) {",
        "      this.dryFrames += n - i; if (!this.dry) ++this.gaps;",
        "    }",
        "    if (++this.quanta % 8 == 0 || dry != this.dry) {",
        "      this.port.postMessage({ played: first, frame: at, fed: fed,",
        "        nowPlayed: this.played, dryFrames: this.dryFrames, gaps: this.gaps });",
        "    }",
        "    this.dry = dry;",
        "    return !this.stopped;",
        "  }",
        "}",
        "registerProcessor('quorvel-feed', QuorvelFeed);"
    ].join("\n");
    // clang-format on
    var url = URL.createObjectURL(new Blob([source], {
        type:
            "text/javascript"
    }));
    try {
        await context.audioWorklet.addModule(url);
    } catch (e) {
        return fail("the worklet's module did not load (" + e + ")");
    } finally {
        URL.revokeObjectURL(url);
    }
    var node;
    try {
        node = new AudioWorkletNode(
            context, "quorvel-feed",
            {numberOfInputs : 0, numberOfOutputs : 1, outputChannelCount : [2]});
    } catch (e) {
        return fail("the worklet's node could not be made (" + e + ")");
    }
    node.connect(context.destination);
    // The frame our frame `played` was at context frame `frame`: when that
    // context frame leaves the speaker, on performance.now()'s clock.
    var heardAtMs = function(frame) {
        var ahead = frame / context.sampleRate;
        if (!no_output_delay && context.getOutputTimestamp) {
            var stamp = context.getOutputTimestamp();
            if (stamp.contextTime > 0 && stamp.performanceTime > 0)
                return stamp.performanceTime + (ahead - stamp.contextTime) * 1000;
        }
        var delay = no_output_delay ? 0 : (context.baseLatency || 0) + (context.outputLatency || 0);
        return performance.now() + (ahead - context.currentTime + delay) * 1000;
    };
    var sound = Module["quorvelSound"] = {
        context : context,
        node : node,
        played : 0,
        reportedAtMs : 0,
        timing : null,
        held : true,
        dryFrames : 0,
        gaps : 0,
        posted : 0,
        firstSound : -1,
        timings : []
    };
    context.addEventListener(
        "statechange", function() {
            if (context.state != "running") {
                sound.held = true;
                sound.timing = null;
            }
        });
    node.port.onmessage = function(e) {
        var r = e.data;
        sound.played = r.nowPlayed;
        sound.reportedAtMs = performance.now();
        sound.dryFrames = r.dryFrames;
        sound.gaps = r.gaps;
        if (r.fed && context.state == "running") {
            sound.timing = {atMs : heardAtMs(r.frame), heard : r.played};
            // Kept for the sync run, which checks them against the sound it recorded.
            if (sound.timings.length < 100000) sound.timings.push(sound.timing);
        }
        Module["_quorvel_web_sound_pump"]();
    };
    return 1;
});

// The frames queued and not yet played, as far as the page knows: what the
// processor last said it had played, and what the context has rendered since.
EM_JS(double, worklet_played, (), {
    var sound = Module["quorvelSound"];
    if (!sound) return 0;
    var since = 0;
    if (sound.context.state == "running")
        since = (performance.now() - sound.reportedAtMs) * sound.context.sampleRate / 1000;
    return sound.played + Math.max(0, Math.min(since, 1024));
});

// One chunk to the processor, as floats (x / 32768: exact, and the
// browser's output turns them back into the same 16-bit samples).
EM_JS(void, worklet_post, (const int16_t* samples, uint32_t frames), {
    var sound = Module["quorvelSound"];
    var chunk = new Float32Array(2 * frames);
    var from = samples >> 1;
    for (var i = 0; i < 2 * frames; ++i) chunk[i] = HEAP16[from + i] / 32768;
    sound.node.port.postMessage(chunk, [chunk.buffer]);
    sound.posted += frames;
});

// For the sync run: our first frame that is not silent, which it finds again
// in the sound it records.
EM_JS(void, worklet_note_first_sound, (double frame), {
    var sound = Module["quorvelSound"];
    if (sound) sound.firstSound = frame;
});

EM_JS(int, worklet_take_timing, (double* at_ms, double* heard), {
    var sound = Module["quorvelSound"];
    if (!sound || !sound.timing) return 0;
    HEAPF64[at_ms >> 3] = sound.timing.atMs;
    HEAPF64[heard >> 3] = sound.timing.heard;
    sound.timing = null;
    sound.held = false;
    return 1;
});

EM_JS(int, worklet_held, (), {
    var sound = Module["quorvelSound"];
    return sound && sound.held ? 1 : 0;
});

EM_JS(void, worklet_stop, (), {
    var sound = Module["quorvelSound"];
    if (!sound) return;
    sound.node.port.onmessage = null;
    sound.node.port.postMessage("stop");
    sound.node.disconnect();
    Module["quorvelSound"] = null;
});

bool web_open(uint32_t frame_rate, uint32_t buffer_frames, SoundOutputFill fill) {
    if (opened || !fill || buffer_frames == 0 || buffer_frames > sizeof buffer / 4) return false;
    const char* delay = std::getenv("QUORVEL_WEB_OUTPUT_DELAY");
    const bool no_output_delay = delay && std::strcmp(delay, "off") == 0;
    fill_callback = fill;
    fill_frames = buffer_frames;
    target_frames = queued_target_ms * frame_rate / 1000;
    written = 0;
    first_sound = -1;
    opened = worklet_start(frame_rate, no_output_delay ? 1 : 0) != 0;
    if (!opened) {
        fill_callback = nullptr;
        return false;
    }
    web_sound_output_pump();
    return true;
}

uint32_t web_buffer_frames() { return target_frames; }

// One thread: fill never runs while a caller is inside the player.
void web_lock() {}
void web_unlock() {}

void web_close() {
    if (!opened) return;
    worklet_stop();
    opened = false;
    fill_callback = nullptr;
}

int64_t web_frames_written() { return written; }

bool web_take_timing(SoundOutputTiming* timing) {
    double at_ms = 0;
    double heard = 0;
    if (!worklet_take_timing(&at_ms, &heard)) return false;
    timing->at_ns = static_cast<int64_t>(at_ms * 1e6);
    timing->heard_frame = static_cast<int64_t>(heard);
    return true;
}

// The processor counts the frames it had to play as silence itself
// (dryFrames, which the page's tests read); the player's report leaves it out.
int64_t web_least_held_frames() { return -1; }

const SoundOutputOps web_output = {"audio worklet",    web_open,        web_buffer_frames,
                                   web_lock,           web_unlock,      web_close,
                                   web_frames_written, web_take_timing, web_least_held_frames};

}  // namespace

const SoundOutputOps* system_sound_output() { return &web_output; }

void web_sound_output_pump() {
    if (!opened || filling) return;
    filling = true;
    const auto played = static_cast<int64_t>(worklet_played());
    while (opened && written - played < target_frames) {
        fill_callback(buffer, fill_frames);
        if (first_sound < 0) {
            for (uint32_t i = 0; i < 2 * fill_frames; ++i) {
                if (buffer[i] != 0) {
                    first_sound = written + i / 2;
                    worklet_note_first_sound(static_cast<double>(first_sound));
                    break;
                }
            }
        }
        worklet_post(buffer, fill_frames);
        written += fill_frames;
    }
    filling = false;
}

bool web_sound_output_playing() { return opened; }

bool web_sound_output_held() { return opened && worklet_held() != 0; }

extern "C" EMSCRIPTEN_KEEPALIVE void quorvel_web_sound_pump() { web_sound_output_pump(); }
