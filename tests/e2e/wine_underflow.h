#pragma once
// When a gap in the sound under Wine is Wine's own.
//
// The Windows intro hands its sound to WASAPI; under Wine, winepulse moves it
// from that buffer into a PulseAudio stream of its own, a timer thread
// writing one device period (10 ms) at a time into a stream that holds only
// three of them. When that thread is late by 30 ms, PulseAudio finds the
// stream empty: it plays silence, drops what comes too late, and tells the
// client, which Wine logs ("warn:pulse:...: Underflow", with
// WINEDEBUG=warn+pulse,+timestamp). The intro cannot keep that from
// happening; it can only have given Wine the sound in time.
//
// The rule: a gap in the sink's sound, and the song frames lost across it,
// is Wine's when the intro's device buffer never ran dry (its report says how
// much the buffer still held, at the least, each time the intro came to fill
// it: the intro had given Wine the sound in time) and Wine logged its
// stream's underflow near the gap: from as long as the gap lasted plus
// wine_underflow_before_ns before it began (the monitor's stamps lag the
// sink by up to a gap's length when the server itself was late) to
// wine_underflow_after_ns after it ended (Wine's PulseAudio thread logs the
// server's notice when it next runs; measured here up to 180 ms after the
// sound came back). Where song frames were lost without silence (the server
// dropped what came too late, or the show's first frames never came), the
// gap lasts as long as they would have played. What the gap disturbed is
// then judged as after a pause of the machine (pause_rule.h), the gap
// standing for the stall. Any other gap is judged by the pause rule alone.
#include <cstdint>
#include <string>
#include <vector>

constexpr uint64_t wine_underflow_before_ns = 50000000;
constexpr uint64_t wine_underflow_after_ns = 250000000;

// The times Wine logged a line of the given kind (":warn:pulse:") holding the
// given text, on the monotonic clock.
std::vector<uint64_t> wine_log_times(const std::string& log, int64_t raw_to_monotonic_ns,
                                     const std::string& kind, const std::string& text);

// The underflows Wine logged, on the monotonic clock. Wine's stamps are
// seconds of CLOCK_MONOTONIC_RAW; raw_to_monotonic_ns is what to add to one
// to have CLOCK_MONOTONIC (read both clocks at once).
std::vector<uint64_t> wine_underflows(const std::string& log, int64_t raw_to_monotonic_ns);

// The least the intro's device held at a fill, from its report line
// ("... the device held at least N frames at every fill"), or -1.
int64_t least_held_frames(const std::string& report);

// True when a gap in the sound from gap_ns, lasting gap_length_ns, is Wine's
// (the rule above).
bool gap_from_wine_underflow(const std::vector<uint64_t>& underflows_ns, uint64_t gap_ns,
                             uint64_t gap_length_ns, int64_t least_held_frames);

// The show's first frames may never reach the sink for another reason of
// Wine's: in a prefix used before, PulseAudio begins to play Wine's stream
// about a second after the intro started it (its trace, WINEDEBUG=+pulse:
// the stream's time stays at 0 and nothing is writable), while winepulse's
// clock runs on and it drops the oldest sound once its own buffer is full.
// Wine's trace says when the intro started its client ("AudioClient_Start")
// and when PulseAudio first said the stream plays ("(Re)started playing");
// both are 0 where it does not say.
struct WineStreamStart {
    uint64_t client_started_ns = 0;
    uint64_t playing_ns = 0;
};
WineStreamStart wine_stream_start(const std::string& log, int64_t raw_to_monotonic_ns);

// True when the song's first frames_lost frames, which never reached the
// sink, are Wine's: the intro's device buffer never ran dry, and Wine's
// stream began to play no sooner than those frames would have taken to play
// from the moment the intro started it (real time is the most that
// winepulse's clock can run, and so the most it can drop, while PulseAudio
// does not play).
bool start_lost_to_wine(const WineStreamStart& start, int64_t frames_lost, double rate,
                        int64_t least_held_frames);
