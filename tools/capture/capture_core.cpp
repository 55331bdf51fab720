#include "tools/capture/capture_core.h"

#include "effects/backdrop.h"
#include "effects/clouds.h"
#include "effects/scenes.h"
#include "effects/sphere.h"
#include "raster/font.h"
#include "runtime/intro.h"
#include "runtime/timeline.h"

void reset_show_state() {
    // What a fresh process holds before start-up: a run that starts over in
    // the same process must not see the last one's state.
    quit_requested = 0;
    reset_scene_state();
    cloud_scroll_a = 0;
    cloud_scroll_b = 0;
    sphere_motion = SphereMotion{};
    scene_started = -1;
    timeline_cursor = timeline;
}

void start_capture() {
    reset_show_state();
    prepare_picture();
    build_sphere(4.0f);
    load_font_atlas();
    prepare_clouds();
}

CapturedFrame capture_frame(int32_t k) {
    const ShowPosition at = show_position(k);
    // The live loop polls many times a row and so never lags the music by
    // more than a step; here the cursor catches up fully before each frame.
    const TimelineEvent* before;
    do {
        before = timeline_cursor;
        advance_timeline(at.order, at.row);
    } while (timeline_cursor != before);
    const int32_t event = static_cast<int32_t>(timeline_cursor - timeline);
    call_scene_handler(at.order, at.row);
    return CapturedFrame{k, at.order, at.row, event, quit_requested != 0};
}

int32_t show_last_frame() {
    // The show ends at the last real record, the one before the sentinel;
    // frame k is at absolute row floor(5k / 12).
    const TimelineEvent& end = timeline[timeline_length - 2];
    const int32_t end_row = end.order * capture_rows_per_order + end.row;
    return (end_row * 12 + 4) / 5;
}
