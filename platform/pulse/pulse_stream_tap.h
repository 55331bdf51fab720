#pragma once
// SDL plays through a PulseAudio stream of its own (PipeWire's pulse layer
// answers the same protocol) and keeps the stream to itself, and with it the
// stream's timing: how far the server has read what SDL wrote and how long
// its sink takes to play what it has read. That is what a player needs to
// know when each frame is heard, and the server tells it to the stream's
// owner whatever else it keeps quiet about.
//
// This file catches SDL's playback stream as SDL connects it: it defines the
// libpulse calls SDL makes to connect, write to and disconnect its stream,
// notes the stream and what is written to it, and passes each call on to
// libpulse. As SDL writes, holding its PulseAudio main loop, the tap also
// reads the stream's timing and asks the server for fresh timing now and
// then, so nothing here races SDL's main loop. Where SDL opens libpulse by
// itself instead of being linked to it, or plays through another driver,
// nothing is caught.
#include <cstdint>

// One answer: at at_ns (the monotonic clock) the sink was playing the stream's
// frame heard_frame, counted from the first frame SDL wrote to the stream.
struct PulseStreamTiming {
    int64_t at_ns;
    int64_t heard_frame;
};

// Forgets the stream caught (before a device is opened).
void pulse_stream_tap_forget();
// True once SDL has connected a playback stream since the last forget, and
// not disconnected it.
bool pulse_stream_tap_caught();
// The stream's frame rate in Hz; 0 when none is caught.
uint32_t pulse_stream_tap_rate();
// Audio thread: the frames SDL has written to the stream so far.
int64_t pulse_stream_tap_frames_written();
// How often the stream's timing is asked for while SDL writes to it.
constexpr int64_t pulse_stream_tap_ask_every_ns = 100000000;
// Any one thread (the audio thread): the newest answer on the stream's
// timing, if there is one it has not taken yet.
bool pulse_stream_tap_take(PulseStreamTiming* timing);

// Frames the server's timing leaves out, given the period the server plays
// in (its quantum): PulseAudio reports the whole way to the sink, 0. PipeWire's
// pulse layer reports how far it has read the stream and its sink's delay, but
// not that the graph takes what it read one period later and the sink plays
// it out over the next, two periods. -1 until the server has said which it is.
int64_t pulse_stream_tap_unreported_frames(uint32_t period_frames);

// The answer's arithmetic: the server had read read_bytes of the stream and
// its sink still held sink_us microseconds of that when the figures held.
// The frame then leaving the sink, counted from the stream's first frame.
int64_t pulse_stream_heard_frame(int64_t read_bytes, int64_t sink_us, uint32_t frame_bytes,
                                 uint32_t rate);
