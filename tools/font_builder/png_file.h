#pragma once
// Writing an 8-bit RGB or RGBA picture as a PNG file, for previews and the icon.
#include <cstdint>

// `pixels` holds height rows of width × channels bytes (channels 3 or 4).
// Returns false, with the reason on standard error, when the file cannot be written.
bool write_png_file(const char* path, const uint8_t* pixels, int32_t width, int32_t height,
                    int32_t channels);
