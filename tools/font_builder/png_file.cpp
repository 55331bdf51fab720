/*
 * Writes an 8-bit RGB or RGBA picture with libpng's simplified API; any channel count other than 4
 * is written as RGB.
 */
#include "tools/font_builder/png_file.h"

#include <png.h>

#include <cstdio>

bool write_png_file(const char* path, const uint8_t* pixels, int32_t width, int32_t height,
                    int32_t channels) {
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    image.width = static_cast<png_uint_32>(width);
    image.height = static_cast<png_uint_32>(height);
    image.format = channels == 4 ? PNG_FORMAT_RGBA : PNG_FORMAT_RGB;
    // A row stride of 0 means rows are packed with no padding, and no colour map is used.
    if (!png_image_write_to_file(&image, path, 0, pixels, 0, nullptr)) {
        std::fprintf(stderr, "%s: %s\n", path, image.message);
        return false;
    }
    return true;
}
