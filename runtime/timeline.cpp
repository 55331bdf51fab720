#include "runtime/timeline.h"

#include "effects/scenes.h"
#include "runtime/intro.h"
#include "runtime/music.h"
#include "runtime/presentation.h"

// Positions follow the module's fixed pace of 64 rows an order; the last
// record is a sentinel beyond any position the module reaches.
const TimelineEvent timeline[timeline_length] = {
    {0, 0, 0x00, scene_picture},       {0, 2, 0x01, scene_picture},
    {1, 24, 0x02, scene_picture},      {1, 44, 0x00, scene_clouds},
    {2, 0, 0x00, scene_sphere_intro},  {4, 0, 0x13, scene_page},
    {5, 32, 0x12, scene_page},         {6, 0, 0x23, scene_page},
    {7, 32, 0x22, scene_page},         {8, 0, 0x31, scene_page},
    {9, 32, 0x30, scene_page},         {10, 0, 0x41, scene_page},
    {11, 32, 0x40, scene_page},        {11, 52, 0x46, scene_page},
    {12, 0, 0x53, scene_page},         {13, 32, 0x52, scene_page},
    {14, 0, 0x63, scene_page},         {15, 32, 0x62, scene_page},
    {16, 0, 0x73, scene_page},         {17, 32, 0x72, scene_page},
    {18, 0, 0x83, scene_page},         {19, 32, 0x82, scene_page},
    {19, 56, 0x00, scene_sphere_logo}, {19, 60, 0x01, scene_sphere_logo},
    {22, 0, 0x0A, scene_logo_fade},    {22, 8, 0x04, scene_logo_fade},
    {22, 32, 0x05, scene_logo_fade},   {23, 63, 0x00, scene_end},
    {255, 255, 0xFF, scene_end},
};

const TimelineEvent* timeline_cursor = timeline;
int32_t scene_started = 0;

void advance_timeline(int32_t order, int32_t row) {
    const TimelineEvent* last = timeline + timeline_length - 1;
    if (timeline_cursor >= last) return;  // nothing follows the sentinel
    const TimelineEvent* next = timeline_cursor + 1;
    // Each field on its own: (5, 32) is reached at (6, 32), not at (6, 0).
    if (next->order <= order && next->row <= row) {
        scene_started = 1;
        timeline_cursor = next;
    }
}

void call_scene_handler(int32_t order, int32_t row) {
    const int32_t index = static_cast<int32_t>(timeline_cursor - timeline);
    timeline_cursor->handler(index, timeline_cursor->flags, order, row);
}

void timeline_turn() {
    // Two separate queries, order first: such a pair never lies ahead of the
    // true position.
    const int64_t read_ns = presentation_now_ns();
    const int32_t order = static_cast<int32_t>(music_order());
    const int32_t row = static_cast<int32_t>(music_row());
    advance_timeline(order, row);
    if (frame_ready.load(std::memory_order_acquire) == 0) {
        call_scene_handler(order, row);
        presentation_note_frame_read(read_ns);
        frame_ready.store(1, std::memory_order_release);
    }
    pump_messages();
}
