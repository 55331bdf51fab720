#include "effects/clouds.h"

#include "effects/cloud_rand.h"
#include "raster/span.h"

CloudGrid cloud_grid = {nullptr, 0, 0};
Pixel bright_clouds[cloud_width * cloud_height];
Pixel dark_clouds[cloud_width * cloud_height];

namespace {

int32_t& cell(int32_t x, int32_t y) { return cloud_grid.cells[y * cloud_grid.width + x]; }

// One displaced value: a random number in 0..a-1, centred by half, plus the
// sum of the neighbours it lies between.
int32_t displaced(int32_t a, int32_t half, int32_t neighbours) {
    return cloud_rand() % a - half + neighbours;
}

// Sizes the generator can work on: at least one cell each way, every cell
// index and the displacement range ((x2 + y2 - x1 - y1) · 256) within 32 bits.
bool usable_size(int32_t width, int32_t height) {
    if (width <= 0 || height <= 0) return false;
    if (static_cast<int64_t>(width) * height > INT32_MAX) return false;
    return (static_cast<int64_t>(width) + height) * 256 <= INT32_MAX;
}

}  // namespace

void cloud_init(int32_t* cells, int32_t width, int32_t height) {
    // A grid the generator cannot use (an empty or negative side, or one too
    // large for its arithmetic) is refused: nothing is cleared and the empty
    // grid makes generation a no-op, instead of dividing by zero and writing
    // before the storage.
    if (!usable_size(width, height)) {
        cloud_grid = CloudGrid{nullptr, 0, 0};
        return;
    }
    const int32_t count = width * height;
    for (int32_t i = 0; i < count; ++i) cells[i] = 0;
    cloud_grid = CloudGrid{cells, width, height};
}

void cloud_subdivide(int32_t x1, int32_t y1, int32_t x2, int32_t y2) {
    const int32_t w = cloud_grid.width;
    const int32_t span = w + cloud_grid.height;
    // Only rectangles of the recorded grid, corners in order.
    if (cloud_grid.cells == nullptr || x1 < 0 || y1 < 0 || x1 > x2 || y1 > y2 || x2 >= w ||
        y2 >= cloud_grid.height) {
        return;
    }
    // The bottom-right quadrant continues in this loop instead of a call, which
    // keeps the nesting at 12 levels for the full ring.
    while (x2 - x1 >= 2 || y2 - y1 >= 2) {
        int32_t a = ((x2 + y2 - x1 - y1) * 256) / span;
        if (a == 0) a = 1;
        const int32_t half = a / 2;
        const int32_t mx = (x1 + x2) / 2;
        const int32_t my = (y1 + y2) / 2;

        // The corners are read once, before any write of this step; in a
        // rectangle one cell high or wide the centre is an edge cell as well,
        // and it keeps the centre's value, written last.
        const int32_t tl = cell(x1, y1);
        const int32_t tr = cell(x2, y1);
        const int32_t br = cell(x2, y2);
        const int32_t bl = cell(x1, y2);

        // An edge cell shared with a neighbouring rectangle keeps its first
        // value; a skipped cell draws no random number.
        if (cell(mx, y1) == 0) cell(mx, y1) = displaced(a, half, tl + tr) / 2;
        if (cell(mx, y2) == 0) cell(mx, y2) = displaced(a, half, bl + br) / 2;
        if (cell(x1, my) == 0) cell(x1, my) = displaced(a, half, bl + tl) / 2;
        if (cell(x2, my) == 0) cell(x2, my) = displaced(a, half, br + tr) / 2;
        // The texture wraps sideways: the last column repeats the first.
        if (x1 == 0) cell(w - 1, my) = cell(0, my);
        cell(mx, my) = displaced(a, half, tl + tr + br + bl) / 4;

        cloud_subdivide(x1, y1, mx, my);
        cloud_subdivide(mx, y1, x2, my);
        cloud_subdivide(x1, my, mx, y2);
        x1 = mx;
        y1 = my;
    }
}

void cloud_generate() {
    const int32_t w = cloud_grid.width;
    const int32_t h = cloud_grid.height;
    if (cloud_grid.cells == nullptr) return;  // refused or never set
    cell(0, 0) = 128;
    cell(w - 1, 0) = 128;
    cell(0, h - 1) = 128;
    cell(w - 1, h - 1) = 128;
    cloud_subdivide(0, 0, w - 1, h - 1);

    const int64_t count = static_cast<int64_t>(w) * h;
    for (int64_t i = 0; i < count; ++i) {
        const int32_t v = cloud_grid.cells[i] & 0xFF;
        cloud_grid.cells[i] = v | v << 8 | v << 16;
    }
}

Pixel dark_cloud_pixel(Pixel grey) { return scale_pixel(grey, 86); }

// (v * 76) >> 8 is at most 75, so the plain addition carries into no channel.
Pixel bright_cloud_pixel(Pixel grey) { return scale_pixel(grey, 76) + 0x0046616Au; }

void prepare_clouds() {
    // The sequence starts afresh, so the clouds come out the same however
    // often they are prepared in one process (the intro prepares them once,
    // the tests and tools more often).
    cloud_rand_reset();
    // The grid is computed in the bright ring's own storage; int32_t and Pixel
    // are the signed and unsigned forms of one type, so they may alias.
    cloud_init(reinterpret_cast<int32_t*>(bright_clouds), cloud_width, cloud_height);
    cloud_generate();
    // The dark ring first: the bright ring overwrites the grey values.
    for (int32_t i = 0; i < cloud_width * cloud_height; ++i) {
        dark_clouds[i] = dark_cloud_pixel(bright_clouds[i]);
    }
    for (int32_t i = 0; i < cloud_width * cloud_height; ++i) {
        bright_clouds[i] = bright_cloud_pixel(bright_clouds[i]);
    }
}
