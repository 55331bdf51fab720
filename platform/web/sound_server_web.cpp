// A browser has no sound server to ask: SDL's emscripten audio plays through
// the page's WebAudio context, so the PulseAudio stream tap never catches a
// stream and the server queue watch never starts. The player then places
// the clock from its own device buffers (module_player.cpp).
#include "platform/pulse/pulse_stream_tap.h"
#include "platform/pulse/sound_server_queue.h"

void pulse_stream_tap_forget() {}
bool pulse_stream_tap_caught() { return false; }
uint32_t pulse_stream_tap_rate() { return 0; }
int64_t pulse_stream_tap_frames_written() { return 0; }
bool pulse_stream_tap_take(PulseStreamTiming*) { return false; }
int64_t pulse_stream_tap_unreported_frames(uint32_t) { return -1; }

bool server_queue_watch_start(ServerQueueListener, ServerQueueSequence, uint32_t) { return false; }
void server_queue_watch_stop() {}
