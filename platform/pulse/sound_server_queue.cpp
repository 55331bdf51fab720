/*
 * Runs a second PulseAudio connection on a thread of its own that keeps asking the server for its
 * playback streams and reports how much of this process's sound is still queued.
 * server_queue_watch_start connects on the caller's thread, then hands the main loop and context
 * to a watcher thread. That thread asks, waits out period_ms and asks again, and frees both when
 * it stops. server_queue_watch_stop sets the shared stop flag and joins, and start refuses while a
 * watcher is still joinable.
 */
#include "platform/pulse/sound_server_queue.h"

#include <pulse/pulseaudio.h>
#include <time.h>
#include <unistd.h>

#include <atomic>
#include <cstdlib>
#include <thread>

namespace {

std::thread watcher;
std::atomic<bool> stop_asking{false};

int64_t monotonic_ns() {
    timespec t;
    clock_gettime(CLOCK_MONOTONIC, &t);
    return int64_t{t.tv_sec} * 1000000000 + t.tv_nsec;
}

// One round of asking: done turns true at the list's end, and queued_us stays -1 unless a stream
// of this process reported a non-zero figure.
struct Question {
    bool done = false;
    int64_t queued_us = -1;
};

void on_stream(pa_context*, const pa_sink_input_info* info, int eol, void* user) {
    auto* q = static_cast<Question*>(user);
    if (eol != 0 || !info) {
        q->done = true;
        return;
    }
    const char* pid = pa_proplist_gets(info->proplist, PA_PROP_APPLICATION_PROCESS_ID);
    // Streams of other processes are skipped, and a process id that does not parse reads as 0,
    // which never matches this process.
    if (!pid || std::strtol(pid, nullptr, 10) != static_cast<long>(getpid())) return;
    // A server that does not keep the figures reports zeros: no answer.
    const int64_t queued =
        static_cast<int64_t>(info->buffer_usec) + static_cast<int64_t>(info->sink_usec);
    // Where several streams of this process are listed, the last non-zero one wins.
    if (queued > 0) q->queued_us = queued;
}

// Runs the main loop until the context is ready or has failed.
bool connect(pa_mainloop* loop, pa_context* context) {
    if (pa_context_connect(context, nullptr, PA_CONTEXT_NOAUTOSPAWN, nullptr) < 0) return false;
    for (;;) {
        const pa_context_state_t state = pa_context_get_state(context);
        if (state == PA_CONTEXT_READY) return true;
        if (!PA_CONTEXT_IS_GOOD(state)) return false;
        if (pa_mainloop_iterate(loop, 1, nullptr) < 0) return false;
    }
}

void ask_repeatedly(pa_mainloop* loop, pa_context* context, ServerQueueListener listener,
                    ServerQueueSequence sequence, uint32_t period_ms) {
    while (!stop_asking.load(std::memory_order_relaxed)) {
        Question q;
        const uint32_t asked = sequence();
        const int64_t sent = monotonic_ns();
        pa_operation* op = pa_context_get_sink_input_info_list(context, on_stream, &q);
        if (!op) break;
        while (!q.done && pa_operation_get_state(op) == PA_OPERATION_RUNNING) {
            if (pa_mainloop_iterate(loop, 1, nullptr) < 0) break;
        }
        pa_operation_unref(op);
        const int64_t received = monotonic_ns();
        const uint32_t answered = sequence();
        // A connection that has failed ends the thread rather than asking again.
        if (!PA_CONTEXT_IS_GOOD(pa_context_get_state(context))) break;
        // The answer is stamped at the middle of the round trip: sent at 1000 ns and received at
        // 3000 ns gives 2000 ns.
        if (q.queued_us > 0) listener({sent + (received - sent) / 2, q.queued_us, asked, answered});
        // Waiting in 10 ms slices lets a stop take effect within about 10 ms rather than a whole
        // period.
        for (uint32_t waited = 0;
             waited < period_ms && !stop_asking.load(std::memory_order_relaxed); waited += 10) {
            usleep(10000);
        }
    }
}

}  // namespace

bool server_queue_watch_start(ServerQueueListener listener, ServerQueueSequence sequence,
                              uint32_t period_ms) {
    // A watcher that is already running is not replaced.
    if (watcher.joinable()) return false;
    pa_mainloop* loop = pa_mainloop_new();
    if (!loop) return false;
    pa_context* context = pa_context_new(pa_mainloop_get_api(loop), "quorvel latency");
    if (!context || !connect(loop, context)) {
        if (context) pa_context_unref(context);
        pa_mainloop_free(loop);
        return false;
    }
    stop_asking.store(false);
    // The thread takes the loop and context by copy and frees them itself once asking ends.
    watcher = std::thread([=] {
        ask_repeatedly(loop, context, listener, sequence, period_ms);
        pa_context_disconnect(context);
        pa_context_unref(context);
        pa_mainloop_free(loop);
    });
    return true;
}

void server_queue_watch_stop() {
    stop_asking.store(true);
    if (watcher.joinable()) watcher.join();
}
