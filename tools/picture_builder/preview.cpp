/*
 * Colours the grey picture into RGB and writes two PNG files through libpng. Both images are first
 * built in the one static rgb_rows buffer and then written by write_png, so the second image
 * overwrites the first. The full picture is blended from the backdrop colour towards white. The
 * strip image crops the name strip with a black margin and adds it over the band colour.
 */
#include "preview.h"

#include <png.h>

#include <cstdio>

#include "lettering.h"
#include "scene.h"

namespace {

constexpr int logo_weight = 127;
constexpr uint8_t backdrop_rgb[3] = {0x41, 0x4C, 0x51};
constexpr uint8_t band_rgb[3] = {0x6C, 0x87, 0x90};

uint8_t rgb_rows[picture_height][picture_width * 3];

bool write_png(const char* path, int width, int height) {
    FILE* f = std::fopen(path, "wb");
    if (!f) {
        std::fprintf(stderr, "%s: cannot write\n", path);
        return false;
    }
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    // libpng jumps back to this setjmp when an error occurs during writing, so every failure ends
    // here and frees the structs and the file.
    if (!png || !info || setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        std::fclose(f);
        std::fprintf(stderr, "%s: PNG encoding failed\n", path);
        return false;
    }
    png_init_io(png, f);
    png_set_IHDR(png, info, width, height, 8, PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    for (int y = 0; y < height; ++y) png_write_row(png, rgb_rows[y]);
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    return std::fclose(f) == 0;
}

}  // namespace

bool write_previews(const uint8_t* grey, const char* directory) {
    char path[4096];
    // The background layer: each channel blended from the backdrop colour
    // towards white by the grey value, with the intro's rounding.
    for (int y = 0; y < picture_height; ++y) {
        for (int x = 0; x < picture_width; ++x) {
            const int w = grey[y * picture_width + x];
            for (int c = 0; c < 3; ++c) {
                const int c0 = backdrop_rgb[c];
                // Integer blend with rounding (+128, >> 8): w = 0 gives exactly the backdrop, and
                // larger w moves the channel towards 255.
                rgb_rows[y][x * 3 + c] = static_cast<uint8_t>(c0 + (((255 - c0) * w + 128) >> 8));
            }
        }
    }
    std::snprintf(path, sizeof path, "%s/picture_preview.png", directory);
    if (!write_png(path, picture_width, picture_height)) return false;

    // The logo layer (white scaled by the grey value) added with a weight over
    // a flat band, with a margin so the strip's edges can be judged.
    constexpr int margin = 16;
    const int width = strip_columns + 2 * margin;
    const int height = strip_rows + 2 * margin;
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            const int sx = x - margin;
            const int sy = y - margin;
            const bool inside = sx >= 0 && sx < strip_columns && sy >= 0 && sy < strip_rows;
            const int w = inside ? grey[(strip_top + sy) * picture_width + sx] : 0;
            // Pixels in the margin count as 0. For w = 255, logo = 254, and adding (254 * 127 +
            // 128) >> 8 = 126 lifts each band channel by 126.
            const int logo = (255 * w + 128) >> 8;
            for (int c = 0; c < 3; ++c) {
                const int v = band_rgb[c] + ((logo * logo_weight + 128) >> 8);
                // The sum is clamped at 255 so a bright channel does not wrap around in the byte.
                rgb_rows[y][x * 3 + c] = static_cast<uint8_t>(v > 255 ? 255 : v);
            }
        }
    }
    std::snprintf(path, sizeof path, "%s/logo_preview.png", directory);
    return write_png(path, width, height);
}
