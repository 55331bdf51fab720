#pragma once
// The table that ties music positions to scenes, and the cursor that walks it.
#include <cstdint>

using SceneHandler = void (*)(int32_t event_index, int32_t flags, int32_t order, int32_t row);

struct TimelineEvent {
    int32_t order;
    int32_t row;
    int32_t flags;
    SceneHandler handler;
};

constexpr int32_t timeline_length = 29;
extern const TimelineEvent timeline[timeline_length];

// The current record; moves forward one record at a time, never past the last.
extern const TimelineEvent* timeline_cursor;
// Non-zero while the current event has not had its first handler call.
extern int32_t scene_started;

// Steps the cursor once if the next record's order and row have both been
// reached (each compared on its own, as signed integers).
void advance_timeline(int32_t order, int32_t row);

// Calls the current record's handler as the main loop does.
void call_scene_handler(int32_t order, int32_t row);

// One main-loop turn: read the position, advance, draw if no frame is
// waiting, pump messages.
void timeline_turn();
