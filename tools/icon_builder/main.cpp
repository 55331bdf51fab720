// icon_builder: turns the icon drawing into PNG files, one per size:
//
//   icon_builder SOURCE OUTPUT_DIR      writes OUTPUT_DIR/quorvel_<size>.png
//                                       and OUTPUT_DIR/quorvel_<size>.rgba
//                                       for every drawn size, and
//                                       OUTPUT_DIR/quorvel_<size>.png resampled
//                                       from the largest drawing for the desktop
//                                       sizes 48, 64, 128 and 256
//
// The .rgba file is the picture's bare pixels, 4 bytes each (red, green, blue,
// alpha), rows from the top: the window takes its icon from these without
// having to decode a PNG.
//
// Fails (exit code 1, the reason on standard error) on any fault in the drawing.
#include <cstdio>
#include <vector>

#include "tools/font_builder/png_file.h"
#include "tools/font_builder/read_file.h"
#include "tools/icon_builder/icon_scale.h"
#include "tools/icon_builder/icon_source.h"

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: icon_builder SOURCE OUTPUT_DIR\n");
        return 1;
    }
    std::vector<char> text;
    if (!read_whole_file(argv[1], text)) {
        std::fprintf(stderr, "icon_builder: cannot read %s\n", argv[1]);
        return 1;
    }
    static IconSource icon;
    const IconSourceResult result = parse_icon_source(argv[1], text.data(), icon);
    if (!result.ok) {
        std::fprintf(stderr, "icon_builder: %s\n", result.message);
        return 1;
    }
    for (int32_t i = 0; i < icon.picture_count; ++i) {
        const IconPicture& picture = icon.pictures[i];
        char path[4096];
        std::snprintf(path, sizeof path, "%s/quorvel_%d.png", argv[2],
                      static_cast<int>(picture.size));
        if (!write_png_file(path, picture.rgba, picture.size, picture.size, 4)) return 1;
        std::snprintf(path, sizeof path, "%s/quorvel_%d.rgba", argv[2],
                      static_cast<int>(picture.size));
        std::FILE* f = std::fopen(path, "wb");
        const size_t bytes = static_cast<size_t>(picture.size) * picture.size * 4;
        const bool written = f && std::fwrite(picture.rgba, 1, bytes, f) == bytes;
        if (!f || std::fclose(f) != 0 || !written) {
            std::fprintf(stderr, "icon_builder: cannot write %s\n", path);
            return 1;
        }
    }
    const IconPicture* largest = &icon.pictures[0];
    for (int32_t i = 1; i < icon.picture_count; ++i) {
        if (icon.pictures[i].size > largest->size) largest = &icon.pictures[i];
    }
    for (const int32_t size : {48, 64, 128, 256}) {
        const std::vector<uint8_t> rgba = scale_icon(largest->rgba, largest->size, size);
        char path[4096];
        std::snprintf(path, sizeof path, "%s/quorvel_%d.png", argv[2], static_cast<int>(size));
        if (!write_png_file(path, rgba.data(), size, size, 4)) return 1;
    }
    return 0;
}
