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
