#pragma once
// Asks the sound server how much of this process's playback it still holds.
//
// SDL plays through a PulseAudio server (or PipeWire's pulse layer) without
// telling how long the server keeps what it is handed: the stream's own
// latency stays inside SDL. The server answers anyone who asks, though: a
// second, separate connection lists the playback streams and, for the one
// this process owns, how much is queued in the server (buffer_usec) and how
// long the sink takes to play what it has taken (sink_usec). A thread asks a
// few times a second and hands each answer to the caller.
#include <cstdint>

// One answer: at at_ns (the monotonic clock, the middle of the question's
// round trip) the server held queued_us microseconds of this process's
// sound. asked_sequence and answered_sequence are what the caller's
// sequence function returned just before asking and just after the answer.
struct ServerQueueAnswer {
    int64_t at_ns;
    int64_t queued_us;
    uint32_t asked_sequence;
    uint32_t answered_sequence;
};

using ServerQueueListener = void (*)(const ServerQueueAnswer& answer);
using ServerQueueSequence = uint32_t (*)();

// Starts asking every period_ms; false when no server answers the first
// connection (then nothing runs). Answers are handed over on the asking
// thread; a server that reports nothing for this process hands over nothing.
bool server_queue_watch_start(ServerQueueListener listener, ServerQueueSequence sequence,
                              uint32_t period_ms);
// Stops asking and waits for the thread to end. Safe when not started.
void server_queue_watch_stop();
