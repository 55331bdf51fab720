// icon_builder: turns the icon drawing into PNG files, one per size:
//
//   icon_builder SOURCE OUTPUT_DIR      writes OUTPUT_DIR/quorvel_<size>.png
//
// Fails (exit code 1, the reason on standard error) on any fault in the drawing.
#include <cstdio>
#include <vector>

#include "tools/font_builder/png_file.h"
#include "tools/icon_builder/icon_source.h"

namespace {

bool read_whole_file(const char* path, std::vector<char>& text) {
    std::FILE* f = std::fopen(path, "rb");
    if (!f) return false;
    char buffer[4096];
    size_t n;
    while ((n = std::fread(buffer, 1, sizeof buffer, f)) > 0) text.insert(text.end(), buffer, buffer + n);
    const bool ok = !std::ferror(f);
    std::fclose(f);
    text.push_back('\0');
    return ok;
}

}  // namespace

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
        std::snprintf(path, sizeof path, "%s/quorvel_%d.png", argv[2], static_cast<int>(picture.size));
        if (!write_png_file(path, picture.rgba, picture.size, picture.size, 4)) return 1;
    }
    return 0;
}
