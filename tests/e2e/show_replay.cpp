#include "tests/e2e/show_replay.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <vector>

#include "effects/backdrop.h"
#include "effects/scenes.h"
#include "effects/sphere.h"
#include "platform/module_player.h"
#include "runtime/frame_buffer.h"
#include "runtime/intro.h"
#include "runtime/timeline.h"
#include "tools/capture/capture_core.h"
#include "tools/capture/frame_hash.h"

namespace {

constexpr int64_t buffer_samples = 2 * int64_t{module_player_device_buffer_frames};
constexpr double frame_rate = 44100.0;

// Everything a frame's drawing reads and writes besides the frame itself.
struct ShowState {
    int32_t scene_counter, shake_level, picture_weight, beat_row;
    int32_t cloud_scroll_a, cloud_scroll_b;
    SphereMotion sphere_motion;
    const TimelineEvent* timeline_cursor;
    int32_t scene_started;
    uint8_t quit_requested;
    int32_t fed_row;  // the last row the timeline has seen
};

ShowState save(int32_t fed_row) {
    return ShowState{scene_counter,  shake_level,    picture_weight, beat_row,
                     cloud_scroll_a, cloud_scroll_b, sphere_motion,  timeline_cursor,
                     scene_started,  quit_requested, fed_row};
}

void restore(const ShowState& s) {
    scene_counter = s.scene_counter;
    shake_level = s.shake_level;
    picture_weight = s.picture_weight;
    beat_row = s.beat_row;
    cloud_scroll_a = s.cloud_scroll_a;
    cloud_scroll_b = s.cloud_scroll_b;
    sphere_motion = s.sphere_motion;
    timeline_cursor = s.timeline_cursor;
    scene_started = s.scene_started;
    quit_requested = s.quit_requested;
}

// The row playback started at: nothing before it was ever heard.
int32_t first_row_heard = 0;
// The live frames' hashes are of their colours alone (Trace::colour_only).
bool colours_only = false;

void catch_up(int32_t row, int32_t limit) {
    for (int32_t steps = 0; steps < limit; ++steps) {
        const TimelineEvent* before = timeline_cursor;
        advance_timeline(row / 64, row % 64);
        if (timeline_cursor == before) return;
    }
}

// The live loop polls many times a row and steps the timeline one record a
// turn, so it has seen every row up to the one a frame is drawn at, each
// until the cursor stood still. Only the drawing turn itself may be the first
// turn of its row: then it has taken one step there, and the rest follow in
// the turns after. steps_at_row limits the steps at the drawing row.
void feed_rows(int32_t* fed_row, int32_t to, int32_t steps_at_row) {
    if (*fed_row >= first_row_heard) catch_up(*fed_row, INT32_MAX);
    for (int32_t r = *fed_row + 1; r < to; ++r) catch_up(r, INT32_MAX);
    catch_up(to, to > *fed_row ? steps_at_row : INT32_MAX);
    if (to > *fed_row) *fed_row = to;
}

bool shaking_scene() {
    const TimelineEvent& e = *timeline_cursor;
    return e.handler == scene_sphere_intro || (e.handler == scene_page && (e.flags & 2) != 0);
}

// Draws one frame at the row; returns its hash and whether a shake began.
uint64_t draw_at(int32_t* fed_row, int32_t row, bool* jolt, int32_t steps_at_row = INT32_MAX) {
    feed_rows(fed_row, row, steps_at_row);
    const bool shaking = shaking_scene();
    call_scene_handler(row / 64, row % 64);
    *jolt = shaking && shake_level == 7;
    if (colours_only) {
        return colour_hash(reinterpret_cast<const uint8_t*>(frame_buffer),
                           frame_width * sizeof(Pixel), frame_width, frame_height);
    }
    return frame_hash(frame_buffer);
}

struct Search {
    const Trace* trace;
    const SoundClock* clock;
    int32_t fed_row;
    Replay* replay;
    int64_t draws_left;  // a bound on the work a hopeless search may do
};

// The rows the intro may have drawn live frame j at: its drawing began after
// the screen update two before it and ended before its own, and the position
// it read then was the one heard the clock's lead later (give or take the
// slack of that forecast, and the lead somewhere between its least and most).
void candidate_rows(const Search& s, size_t j, int32_t* first, int32_t* last) {
    const auto& f = s.trace->frames;
    const uint64_t slack = std::max(clock_slack_at(*s.clock, f[j].ns),
                                    j >= 2 ? clock_slack_at(*s.clock, f[j - 2].ns) : 0);
    const uint64_t from = j >= 2 ? f[j - 2].ns + clock_lead_least_ns - slack : 0;
    *first = std::max(s.fed_row, j >= 2 ? row_heard(*s.clock, from) : s.clock->start_order * 64);
    *last = std::max(*first, row_heard(*s.clock, f[j].ns + clock_lead_most_ns + slack));
}

// Two ways of drawing a frame that leave the same state lead to the same
// future: only one of them needs following.
bool same_state(const ShowState& a, const ShowState& b) {
    return a.scene_counter == b.scene_counter && a.shake_level == b.shake_level &&
           a.picture_weight == b.picture_weight && a.beat_row == b.beat_row &&
           a.cloud_scroll_a == b.cloud_scroll_a && a.cloud_scroll_b == b.cloud_scroll_b &&
           std::memcmp(&a.sphere_motion, &b.sphere_motion, sizeof a.sphere_motion) == 0 &&
           a.timeline_cursor == b.timeline_cursor && a.scene_started == b.scene_started &&
           a.quit_requested == b.quit_requested;
}

struct Option {
    ShowState after;
    int32_t row;
    bool jolt;
    int32_t hidden;
};

// Every distinct way the intro may have come to show live frame j: exactly
// `hidden` frames drawn and flipped but never on the screen, then frame j at
// one of its candidate rows, the drawing turn having caught the timeline up
// fully or (as the first turn of its row) only partly.
void options_for(Search& s, size_t j, int32_t hidden, std::vector<Option>* out) {
    int32_t first, last;
    candidate_rows(s, j, &first, &last);
    const ShowState before = save(s.fed_row);
    for (int32_t r = first; r <= last && hidden == 0; ++r) {
        const TimelineEvent* full_cursor = nullptr;
        for (int32_t steps = 0; steps < timeline_length; ++steps) {
            if (--s.draws_left < 0) return;
            bool jolt;
            const uint64_t hash = draw_at(&s.fed_row, r, &jolt, steps == 0 ? INT32_MAX : steps);
            const TimelineEvent* drawn_with = timeline_cursor;
            if (steps == 0) full_cursor = drawn_with;
            if (hash == s.trace->frames[j].hash) {
                const ShowState after = save(s.fed_row);
                bool known = false;
                for (const Option& o : *out) known = known || same_state(o.after, after);
                if (!known) out->push_back({after, r, jolt, 0});
            }
            restore(before);
            s.fed_row = before.fed_row;
            // A partial catch-up that reached the full one's record is the full one.
            if (steps > 0 && drawn_with == full_cursor) break;
        }
    }
    if (hidden == 0) return;
    for (int32_t h = first; h <= last; ++h) {
        if (--s.draws_left < 0) return;
        bool ignored;
        draw_at(&s.fed_row, h, &ignored);
        std::vector<Option> after_hidden;
        options_for(s, j, hidden - 1, &after_hidden);
        for (Option& o : after_hidden) {
            bool known = false;
            for (const Option& k : *out) known = known || same_state(k.after, o.after);
            if (!known) {
                ++o.hidden;
                out->push_back(o);
            }
        }
        restore(before);
        s.fed_row = before.fed_row;
    }
}

// Explains frames j, j + 1, ... in turn, going back to an earlier frame's
// other explanation when a later frame has none (a frame that looks the same
// at two rows may have started a scene at either).
bool explain_from(Search& s, size_t j, size_t* furthest) {
    if (j == s.trace->frames.size()) return true;
    *furthest = std::max(*furthest, j);
    const ShowState before = save(s.fed_row);
    // Frames that never reached the screen are the rare case: looked for
    // only when every explanation without them has failed.
    for (int32_t hidden = 0; hidden <= 2; ++hidden) {
        std::vector<Option> options;
        options_for(s, j, hidden, &options);
        for (const Option& o : options) {
            restore(o.after);
            s.fed_row = o.after.fed_row;
            s.replay->frames.push_back({j, o.row, o.jolt, o.hidden});
            s.replay->hidden_frames += o.hidden;
            if (explain_from(s, j + 1, furthest)) return true;
            s.replay->frames.pop_back();
            s.replay->hidden_frames -= o.hidden;
            if (s.draws_left < 0) break;
        }
        restore(before);
        s.fed_row = before.fed_row;
        if (s.draws_left < 0) break;
    }
    return false;
}

}  // namespace

bool locate_song(const std::vector<int16_t>& written, const std::vector<int16_t>& offline,
                 int64_t* lead_samples, int64_t* matching_samples) {
    const auto total = static_cast<int64_t>(written.size());
    const auto song = static_cast<int64_t>(offline.size());
    const auto sample = [&](int64_t i) {
        return i < song ? offline[static_cast<size_t>(i)] : int16_t{0};
    };
    // The first buffer boundary after which a good stretch (or all there is)
    // equals the render: leading silence in the song itself cannot fool it.
    for (int64_t lead = 0; lead < total; lead += buffer_samples) {
        const int64_t window = std::min<int64_t>(total - lead, 44100 * 2 * 10);
        if (window <= 0) break;
        int64_t i = 0;
        while (i < window && written[static_cast<size_t>(lead + i)] == sample(i)) ++i;
        if (i < window) continue;
        int64_t n = window;
        while (lead + n < total && written[static_cast<size_t>(lead + n)] == sample(n)) ++n;
        *lead_samples = lead;
        *matching_samples = n;
        return true;
    }
    return false;
}

uint64_t clock_slack_at(const SoundClock& clock, uint64_t ns) {
    uint64_t slack = clock.slack_ns;
    for (const SoundClock::Loose& l : clock.loose) {
        if (ns >= l.from_ns && ns < l.to_ns) slack = std::max(slack, l.slack_ns);
    }
    return slack;
}

double heard_at_ns(const SoundClock& clock, int64_t song_frame) {
    const int64_t byte = clock.lead_bytes + 4 * song_frame;
    const auto& w = clock.writes;
    const auto it =
        std::upper_bound(w.begin(), w.end(), static_cast<uint64_t>(byte),
                         [](uint64_t b, const TracedWrite& x) { return b < x.bytes_after; });
    if (it == w.end()) return -1;
    const uint64_t before = it == w.begin() ? 0 : (it - 1)->bytes_after;
    return static_cast<double>(it->ns) +
           static_cast<double>(static_cast<uint64_t>(byte) - before) / 4.0 / frame_rate * 1e9;
}

int32_t row_heard(const SoundClock& clock, uint64_t ns) {
    const auto& w = clock.writes;
    const auto it = std::upper_bound(w.begin(), w.end(), ns,
                                     [](uint64_t t, const TracedWrite& x) { return t < x.ns; });
    const int32_t start = clock.start_order * 64;
    if (it == w.begin()) return start;
    const TracedWrite& last = *(it - 1);
    const uint64_t before = it - 1 == w.begin() ? 0 : (it - 2)->bytes_after;
    const double played = std::min(static_cast<double>(last.bytes_after - before) / 4.0,
                                   static_cast<double>(ns - last.ns) * 1e-9 * frame_rate);
    const double song_frame =
        static_cast<double>(static_cast<int64_t>(before) - clock.lead_bytes) / 4.0 + played;
    if (song_frame < 0) return start;
    const auto row = start + static_cast<int32_t>(song_frame / frames_per_row);
    return std::min(row, song_rows - 1);
}

uint64_t colour_hash(const uint8_t* pixels, size_t pitch, int width, int height) {
    constexpr uint8_t no_fourth_byte = 0;
    uint64_t hash = fnv_offset_basis;
    for (int y = 0; y < height; ++y) {
        const uint8_t* row = pixels + static_cast<size_t>(y) * pitch;
        for (int x = 0; x < width; ++x) {
            hash = fnv1a64(row + 4 * x, 3, hash);
            hash = fnv1a64(&no_fourth_byte, 1, hash);
        }
    }
    return hash;
}

Replay replay_show(const Trace& trace, const SoundClock& clock) {
    Replay replay;
    colours_only = trace.colour_only;
    start_capture();
    first_row_heard = clock.start_order * 64;
    Search search{&trace, &clock, clock.start_order * 64 - 1, &replay,
                  static_cast<int64_t>(trace.frames.size()) * 30};
    size_t furthest = 0;
    if (!explain_from(search, 0, &furthest)) {
        replay.frames.clear();
        replay.mismatch = furthest;
        replay.gave_up = search.draws_left < 0;
        // The rows tried for it, as far as the search can tell them now.
        search.fed_row = clock.start_order * 64 - 1;
        candidate_rows(search, furthest, &replay.mismatch_first_row, &replay.mismatch_last_row);
    }
    return replay;
}
