/*
 * Draws the backdrop with the logo added at scene_counter's weight, then, as the event's flag bits
 * ask, fades the logo by one a frame and darkens the whole frame by a rising shake_level. On an
 * event's first frame the flags can put the logo at full weight and zero shake_level.
 */
#include <algorithm>

#include "effects/backdrop.h"
#include "effects/scenes.h"
#include "raster/span.h"
#include "runtime/frame_buffer.h"
#include "runtime/timeline.h"

namespace {

constexpr int32_t darkens = 0x01;
constexpr int32_t logo_held = 0x02;
constexpr int32_t logo_fades_out = 0x04;
constexpr int32_t darkening_reset = 0x08;
constexpr int32_t logo_x = 125;
constexpr int32_t logo_y = 210;
constexpr int32_t logo_full = 127;

}  // namespace

void scene_logo_fade(int32_t, int32_t flags, int32_t, int32_t) {
    if (scene_started != 0) {
        scene_started = 0;
        if (flags & logo_held) scene_counter = logo_full;
        if (flags & darkening_reset) shake_level = 0;  // from here it is the darkening
    }
    draw_backdrop(frame_buffer, backdrop_colour);
    // Adding at weight 0 and darkening by 0 both leave the frame unchanged.
    if ((scene_counter & 0xFF) != 0)
        draw_logo(frame_buffer + logo_y * frame_width + logo_x, scene_counter);
    // The steps come after drawing, so a held logo shows at 127 first, then 126.
    if (flags & logo_fades_out) scene_counter = std::max(scene_counter - 1, 0);
    if (flags & darkens) shake_level = std::min(shake_level + 1, 255);
    if ((shake_level & 0xFF) != 0) span_darken(frame_buffer, frame_pixels, shake_level);
}
