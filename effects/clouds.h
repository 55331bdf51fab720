#pragma once
// The procedural cloud texture and its two colour rings.
#include <cstdint>

#include "raster/pixel.h"

constexpr int32_t cloud_width = 1280;
constexpr int32_t cloud_height = 256;

struct CloudGrid {
    int32_t* cells;
    int32_t width;
    int32_t height;
};

extern CloudGrid cloud_grid;
extern Pixel bright_clouds[cloud_width * cloud_height];
extern Pixel dark_clouds[cloud_width * cloud_height];

void cloud_init(int32_t* cells, int32_t width, int32_t height);
void cloud_generate();
void cloud_subdivide(int32_t x1, int32_t y1, int32_t x2, int32_t y2);
void prepare_clouds();

// The two ring colours of one grey Pixel 0x00vvvvvv: the dark ring scales it to
// 86/256, the bright ring to 76/256 plus a blue-grey tint.
Pixel dark_cloud_pixel(Pixel grey);
Pixel bright_cloud_pixel(Pixel grey);
