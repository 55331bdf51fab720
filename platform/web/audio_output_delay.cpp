// The sound's last stage in a page. The player counts what SDL's audio
// device holds (its script processor's buffer); after that the browser's
// audio graph and the output device hold more, which only the audio context
// knows: its output timestamp says which moment of the context's time is
// leaving the speaker now, and the context has already rendered up to its
// current time. Measured in headless Chromium here: 40 ms (10 ms of graph,
// 32 ms of output), which the player alone would not see.
#include "platform/web/audio_output_delay.h"

#include <emscripten.h>

#include <algorithm>
#include <chrono>

namespace {

// The delay in milliseconds now, or -1 while the context cannot tell. A
// context without output timestamps gives its stated latencies instead.
EM_JS(double, context_output_delay_ms, (), {
    var sdl = Module["SDL2"];
    var context = sdl ? sdl.audioContext : null;
    if (!context || context.state != "running") return -1;
    if (context.getOutputTimestamp) {
        var stamp = context.getOutputTimestamp();
        if (stamp.contextTime > 0) {
            var heard = stamp.contextTime + (performance.now() - stamp.performanceTime) / 1000;
            return (context.currentTime - heard) * 1000;
        }
    }
    return ((context.baseLatency || 0) + (context.outputLatency || 0)) * 1000;
});

constexpr int32_t kept = 9;                // readings whose median is used
constexpr int64_t reading_every_ms = 100;  // the context's clock moves in render quanta

double readings[kept];
int32_t count = 0;
uint32_t delay_ms = 0;
std::chrono::steady_clock::time_point last_reading{};

}  // namespace

uint32_t web_audio_output_delay_ms() {
    const auto now = std::chrono::steady_clock::now();
    if (count > 0 && now - last_reading < std::chrono::milliseconds(reading_every_ms))
        return delay_ms;
    last_reading = now;
    const double reading = context_output_delay_ms();
    if (reading < 0 || reading > 1000) return delay_ms;
    readings[count++ % kept] = reading;
    double sorted[kept];
    const int32_t n = std::min(count, kept);
    std::copy(readings, readings + n, sorted);
    std::sort(sorted, sorted + n);
    delay_ms = static_cast<uint32_t>(sorted[n / 2] + 0.5);
    return delay_ms;
}
