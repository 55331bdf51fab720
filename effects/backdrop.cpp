#include <cstring>

#include "effects/backdrop.h"
#include "effects/clouds.h"
#include "raster/span.h"

int32_t cloud_scroll_a = 0;
int32_t cloud_scroll_b = 0;

namespace {

constexpr int32_t band_rows = 111;  // flat rows above and below the clouds
constexpr int32_t top_divider = 111;
constexpr int32_t cloud_top = 112;  // first of the 256 cloud rows
constexpr int32_t bottom_divider = 368;
constexpr int32_t bottom_band = 369;

void fill_rows(Pixel* frame, int32_t first_row, int32_t rows, Pixel colour) {
    Pixel* const p = frame + first_row * frame_width;
    const int32_t count = rows * frame_width;
    for (int32_t i = 0; i < count; ++i) p[i] = colour;
}

// Frame column x shows ring column (x + offset) mod 1280: one run when the
// window fits before the ring's end, else the tail of the ring then its head.
void copy_ring_row(Pixel* dest, const Pixel* ring_row, int32_t offset) {
    if (offset <= cloud_width - frame_width) {
        std::memcpy(dest, ring_row + offset, frame_width * sizeof(Pixel));
        return;
    }
    const int32_t tail = cloud_width - offset;
    std::memcpy(dest, ring_row + offset, tail * sizeof(Pixel));
    std::memcpy(dest + tail, ring_row, (frame_width - tail) * sizeof(Pixel));
}

void add_ring_row(Pixel* dest, const Pixel* ring_row, int32_t offset) {
    if (offset <= cloud_width - frame_width) {
        span_add(dest, ring_row + offset, frame_width);
        return;
    }
    const int32_t tail = cloud_width - offset;
    span_add(dest, ring_row + offset, tail);
    span_add(dest + tail, ring_row, frame_width - tail);
}

// The remainder past the ring's end is dropped: 1274 + 7 gives 0, not 1.
int32_t advance_scroll(int32_t offset, int32_t step) {
    const int32_t next = offset + step;
    return next >= cloud_width ? 0 : next;
}

}  // namespace

int32_t ring_offset(int32_t offset) {
    const int32_t column = offset % cloud_width;
    return column < 0 ? column + cloud_width : column;
}

void draw_backdrop(Pixel* frame, Pixel band_colour) {
    fill_rows(frame, 0, band_rows, band_colour);
    fill_rows(frame, top_divider, 1, 0x00000000u);
    fill_rows(frame, bottom_divider, 1, 0x00000000u);
    fill_rows(frame, bottom_band, band_rows, band_colour);

    const int32_t a = ring_offset(cloud_scroll_a);
    for (int32_t k = 0; k < cloud_height; ++k) {
        copy_ring_row(frame + (cloud_top + k) * frame_width, bright_clouds + k * cloud_width, a);
    }
    cloud_scroll_a = advance_scroll(a, 2);

    const int32_t b = ring_offset(cloud_scroll_b);
    for (int32_t k = 0; k < cloud_height; ++k) {
        add_ring_row(frame + (cloud_top + k) * frame_width, dark_clouds + k * cloud_width, b);
    }
    cloud_scroll_b = advance_scroll(b, 7);
}
