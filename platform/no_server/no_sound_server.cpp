// Targets with no PulseAudio or PipeWire server to ask: on Windows SDL plays
// through WASAPI (or DirectSound, or winmm), in a browser through the page's
// WebAudio context. Nothing here catches a server stream or asks a server
// about its queue, and the player places its clock from its own device
// buffers and the audio thread's wakes, as on any driver without a server.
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
