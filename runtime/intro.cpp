/*
 * Runs the show on the main thread: opens the display and music, prepares the effects, starts the
 * timers and music, then turns the timeline until quit_requested is set, and shuts everything down
 * in reverse order.
 */
#include "runtime/intro.h"

#include "display/display.h"
#include "effects/backdrop.h"
#include "effects/clouds.h"
#include "effects/sphere.h"
#include "platform/message_box.h"
#include "platform/process.h"
#include "platform/window.h"
#include "raster/font.h"
#include "runtime/music.h"
#include "runtime/presentation.h"
#include "runtime/timeline.h"

uint8_t quit_requested = 0;

void fatal_error(const char* message) {
    show_message_box(message, "Error");
    display_close();
    exit_process(0);
}

void pump_messages() {
    WindowMessage message;
    while (window_ops->peek_message(&message, main_window)) {
        window_ops->translate_message(&message);
        window_ops->dispatch_message(&message);
    }
}

void run_intro() {
    if (display_open("Quorvel 2002 invitation", 640, 480) == 0) {
        fatal_error("cannot init ddraw!");
    }
    if (music_open("#103") != 0) {
        fatal_error("cannot init fmod!");
    }
    // Timeline state is set before the timers and music start, and the music is started last, so
    // its clock runs only once everything is prepared.
    scene_started = -1;
    timeline_cursor = timeline;
    prepare_picture();
    build_sphere(4.0f);
    load_font_atlas();
    prepare_clouds();
    const PresentationTimers timers = start_timers();
    music_play();

    while (quit_requested == 0) {
        timeline_turn();
    }

    stop_timers(timers);
    music_close();
    display_close();
    exit_process(0);
}
