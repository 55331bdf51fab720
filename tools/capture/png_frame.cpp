/*
 * Encodes buffers of 0x00RRGGBB pixels as 8-bit RGB PNG with libpng into a temporary file, then
 * renames it to the requested path. encode does all the libpng work on an already open FILE.
 * write_png_image opens and closes that file and commits or discards it. write_png_frame passes
 * the frame's fixed size.
 */
#include "tools/capture/png_frame.h"

#include <png.h>

#include <cerrno>
#include <csetjmp>
#include <cstdio>
#include <cstring>
#include <vector>

#include "tools/capture/output_path.h"

namespace {

// libpng reports errors by longjmp; everything it touches is plain data here,
// so nothing with a destructor lives across the jump.
bool encode(std::FILE* file, const Pixel* pixels, int32_t width, int32_t height) {
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    if (png == nullptr) return false;
    png_infop info = png_create_info_struct(png);
    if (info == nullptr) {
        png_destroy_write_struct(&png, nullptr);
        return false;
    }
    // The buffer is static, so no local object with a destructor is skipped by the longjmp, and
    // its storage is reused by later calls.
    static std::vector<png_byte> row;
    row.resize(static_cast<size_t>(width) * 3);
    // setjmp returns nonzero when libpng jumps back from an error in any later png_* call; both
    // structs are freed on that path.
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        return false;
    }
    png_init_io(png, file);
    png_set_IHDR(png, info, static_cast<png_uint_32>(width), static_cast<png_uint_32>(height), 8,
                 PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
                 PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    for (int32_t y = 0; y < height; ++y) {
        // The 64-bit product keeps y x width from overflowing int32 on large images.
        const Pixel* source = pixels + static_cast<int64_t>(y) * width;
        for (int32_t x = 0; x < width; ++x) {
            // Each shift takes one byte, so 0x00123456 gives 0x12, 0x34 and 0x56, and the top byte
            // never reaches the file.
            row[3 * x + 0] = static_cast<png_byte>(source[x] >> 16);  // red
            row[3 * x + 1] = static_cast<png_byte>(source[x] >> 8);   // green
            row[3 * x + 2] = static_cast<png_byte>(source[x]);        // blue
        }
        png_write_row(png, row.data());
    }
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    return true;
}

}  // namespace

bool write_png_image(const std::string& path, const Pixel* pixels, int32_t width, int32_t height) {
    const std::string temp = temporary_name(path, "png");
    std::FILE* file = std::fopen(temp.c_str(), "wb");
    if (file == nullptr) {
        std::fprintf(stderr, "quorvel_capture: cannot write %s: %s\n", path.c_str(),
                     std::strerror(errno));
        return false;
    }
    const bool encoded = encode(file, pixels, width, height);
    // fclose runs even after a failed encode, so the FILE is always released. A failed close can
    // mean that buffered bytes never reached the file, so it counts as a failure too.
    const bool closed = std::fclose(file) == 0;
    if (!encoded || !closed) {
        std::fprintf(stderr, "quorvel_capture: cannot write %s\n", path.c_str());
        discard_output(temp);
        return false;
    }
    return commit_output(temp, path);
}

bool write_png_frame(const std::string& path, const Pixel* frame) {
    return write_png_image(path, frame, frame_width, frame_height);
}
