// The cloud band fading in: a weighted version of the backdrop, with the
// picture's fade-out running on above it.
#include <algorithm>

#include "effects/backdrop.h"
#include "effects/clouds.h"
#include "effects/scenes.h"
#include "raster/span.h"
#include "runtime/frame_buffer.h"
#include "runtime/timeline.h"

namespace {

constexpr int32_t band_top = 112;
constexpr int32_t top_divider = 111;
constexpr int32_t bottom_divider = 368;
constexpr int32_t bright_step = 2;
constexpr int32_t dark_step = 7;

using SpanOp = void (*)(Pixel*, const Pixel*, int32_t, int32_t);

// Frame column x shows ring column (x + offset) mod 1280; the wrap splits a
// row into at most two spans instead of taking a modulo per pixel.
void draw_ring(SpanOp op, const Pixel* ring, int32_t scroll, int32_t weight) {
    const int32_t offset = ring_offset(scroll);
    for (int32_t k = 0; k < cloud_height; ++k) {
        Pixel* destination = frame_buffer + (band_top + k) * frame_width;
        const Pixel* source = ring + k * cloud_width;
        if (offset <= cloud_width - frame_width) {
            op(destination, source + offset, frame_width, weight);
        } else {
            const int32_t first = cloud_width - offset;
            op(destination, source + offset, first, weight);
            op(destination + first, source, frame_width - first, weight);
        }
    }
}

int32_t advance_scroll(int32_t offset, int32_t step) {
    offset += step;
    return offset >= cloud_width ? 0 : offset;
}

}  // namespace

void scene_clouds(int32_t, int32_t, int32_t, int32_t) {
    if (scene_started != 0) {
        scene_started = 0;
        scene_counter = 0;
        cloud_scroll_a = 0;
        cloud_scroll_b = 234;
    }
    std::fill_n(frame_buffer, frame_pixels, backdrop_colour);
    if (picture_weight != 0) {
        span_blend(frame_buffer, background_picture, frame_pixels, picture_weight);
        picture_weight = std::max(picture_weight - 3, 0);
    }
    // At weight 0 every blend and weighted add leaves the frame unchanged, so
    // the first frame skips the band work entirely; the offsets still move.
    const bool visible = (scene_counter & 0xFF) != 0;
    if (visible) {
        span_blend(frame_buffer + top_divider * frame_width, black_row, frame_width, scene_counter);
        span_blend(frame_buffer + bottom_divider * frame_width, black_row, frame_width,
                   scene_counter);
        draw_ring(span_blend, bright_clouds, cloud_scroll_a, scene_counter);
    }
    cloud_scroll_a = advance_scroll(ring_offset(cloud_scroll_a), bright_step);
    if (visible) draw_ring(span_add_weighted, dark_clouds, cloud_scroll_b, scene_counter);
    cloud_scroll_b = advance_scroll(ring_offset(cloud_scroll_b), dark_step);
    scene_counter = std::min(scene_counter + 6, 255);
}
