/*
 * Implements the window_x11.h helpers on the connection display_x11 opens. window_x11_connect
 * stores that Display*, and the rect, screen size, grab and cursor calls use it directly, so
 * connect must succeed before them; disconnect clears it. Finding a window goes through
 * x11_find_viewable_window. Geometry, screen size, root grabs and cursor reads are single Xlib or
 * XFixes queries. write_png needs no connection and encodes 0x00RRGGBB pixels as 8-bit RGB with
 * libpng.
 */
#include "window_x11.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/Xfixes.h>
#include <png.h>

#include <cstdio>
#include <cstring>

#include "display_x11.h"

namespace {

// The connection display_x11 keeps: one way to reach the server, and one way
// to find a window by its title.
Display* connection = nullptr;

}  // namespace

bool window_x11_connect() {
    if (!x11_connect()) return false;
    connection = static_cast<Display*>(x11_display());
    return true;
}

void window_x11_disconnect() {
    x11_disconnect();
    connection = nullptr;
}

uint64_t window_x11_find(const char* title) { return x11_find_viewable_window(title); }

bool window_x11_rect(uint64_t window, int32_t* x, int32_t* y, int32_t* width, int32_t* height) {
    XWindowAttributes attributes;
    if (XGetWindowAttributes(connection, window, &attributes) == 0) return false;
    // attributes.x and y are relative to the parent, which may be a window manager's frame, so the
    // position comes from translating the window's origin into root coordinates.
    Window child = 0;
    int root_x = 0, root_y = 0;
    XTranslateCoordinates(connection, window, DefaultRootWindow(connection), 0, 0, &root_x, &root_y,
                          &child);
    *x = root_x;
    *y = root_y;
    *width = attributes.width;
    *height = attributes.height;
    return true;
}

void window_x11_screen_size(int32_t* width, int32_t* height) {
    *width = DisplayWidth(connection, DefaultScreen(connection));
    *height = DisplayHeight(connection, DefaultScreen(connection));
}

std::vector<uint32_t> window_x11_grab(int32_t x, int32_t y, int32_t width, int32_t height) {
    std::vector<uint32_t> pixels;
    // Reads the root window, so the grab holds whatever the screen shows in that rectangle; a
    // failed read gives an empty vector.
    XImage* image =
        XGetImage(connection, DefaultRootWindow(connection), x, y, static_cast<unsigned>(width),
                  static_cast<unsigned>(height), AllPlanes, ZPixmap);
    if (image == nullptr) return pixels;
    pixels.resize(static_cast<size_t>(width) * height);
    for (int32_t row = 0; row < height; ++row) {
        for (int32_t column = 0; column < width; ++column) {
            // The mask keeps the low 24 bits, which read as 0x00RRGGBB on a 24-bit TrueColor
            // visual.
            pixels[row * width + column] =
                static_cast<uint32_t>(XGetPixel(image, column, row)) & 0xFFFFFF;
        }
    }
    XDestroyImage(image);
    return pixels;
}

bool window_x11_cursor_visible() {
    int event_base = 0, error_base = 0;
    // Without the XFixes extension the cursor cannot be read, and it counts as not visible.
    if (!XFixesQueryExtension(connection, &event_base, &error_base)) return false;
    XFixesCursorImage* cursor = XFixesGetCursorImage(connection);
    if (cursor == nullptr) return false;
    bool visible = false;
    for (int i = 0; i < cursor->width * cursor->height && !visible; ++i) {
        // Each cursor pixel is ARGB, with alpha in the top byte; the first pixel with non-zero
        // alpha ends the loop.
        visible = (cursor->pixels[i] >> 24) != 0;
    }
    XFree(cursor);
    return visible;
}

bool window_x11_write_png(const std::string& path, const std::vector<uint32_t>& pixels,
                          int32_t width, int32_t height) {
    std::FILE* file = std::fopen(path.c_str(), "wb");
    if (file == nullptr) return false;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    // libpng jumps back here on any later write error; the structs are freed, the file is closed
    // and false is returned.
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        std::fclose(file);
        return false;
    }
    png_init_io(png, file);
    png_set_IHDR(png, info, static_cast<png_uint_32>(width), static_cast<png_uint_32>(height), 8,
                 PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
                 PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    // One row buffer of width * 3 bytes is reused for every row.
    std::vector<uint8_t> row(static_cast<size_t>(width) * 3);
    for (int32_t y = 0; y < height; ++y) {
        for (int32_t x = 0; x < width; ++x) {
            const uint32_t p = pixels[y * width + x];
            // Writes R, G and B in that order, so 0x00112233 becomes the bytes 0x11, 0x22, 0x33.
            row[x * 3] = static_cast<uint8_t>(p >> 16);
            row[x * 3 + 1] = static_cast<uint8_t>(p >> 8);
            row[x * 3 + 2] = static_cast<uint8_t>(p);
        }
        png_write_row(png, row.data());
    }
    png_write_end(png, info);
    png_destroy_write_struct(&png, &info);
    // The fclose result decides success, because buffered bytes may fail to reach the file only at
    // close.
    return std::fclose(file) == 0;
}
