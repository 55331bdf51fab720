#include <cstdint>

#include "effects/backdrop.h"
#include "effects/scenes.h"
#include "effects/sphere.h"
#include "raster/font.h"
#include "runtime/frame_buffer.h"
#include "runtime/timeline.h"

namespace {

constexpr int32_t typing_in = 0x01;
constexpr int32_t shaking = 0x02;
constexpr int32_t keep_clock = 0x04;
constexpr int32_t text_x = 156;
constexpr int32_t text_base_y = 368;
constexpr int32_t line_height = 24;

}  // namespace

void scene_page(int32_t, int32_t flags, int32_t, int32_t row) {
    if (scene_started != 0) {
        scene_started = 0;
        if ((flags & keep_clock) == 0) scene_counter = 0;
    }
    draw_backdrop(frame_buffer, backdrop_colour);
    // Without the shake the countdown is left where it is, to resume when a
    // shaking event follows.
    const ShakeOffset shake = (flags & shaking) ? beat_shake(row) : ShakeOffset{0, 0};
    project_sphere();
    draw_sphere_edges(frame_buffer, shake.dx, shake.dy);
    advance_sphere_motion();

    // Every page event names one of the pages; a number past the table would
    // read past its end, so such an event draws no text rather than garbage.
    const int32_t number = flags >> 4;
    if (number >= 0 && number < text_page_count) {
        const TextPage& page = text_pages[number];
        const int32_t y = text_base_y - line_height * page.line_offset;
        if (flags & typing_in) {
            draw_text_in(frame_buffer, page.text, text_x, y, scene_counter);
        } else {
            draw_text_out(frame_buffer, page.text, text_x, y, scene_counter);
        }
    }
    // The clock has no upper limit in use (2^31 frames are over three years
    // at 20 frames a second), but it must not wrap to a negative count, which
    // would bring a faded page back or blank a typed one: it stops at the top.
    if (scene_counter < INT32_MAX) scene_counter += 1;
}
