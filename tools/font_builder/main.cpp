// font_builder: turns the drawing of the display face into the font strip
// (resource "#107", 20 rows of 2,048 bytes) and, on request, preview pictures.
//
//   font_builder SOURCE OUTPUT.raw [--png GLYPHS.png] [--pages-png PAGES.png]
//
// Fails (exit code 1, the reason on standard error) on any fault in the drawing,
// so a bad edit stops the build instead of reaching the intro.
#include <cstdio>
#include <cstring>
#include <vector>

#include "tools/font_builder/font_preview.h"
#include "tools/font_builder/font_source.h"
#include "tools/font_builder/read_file.h"

namespace {

bool write_whole_file(const char* path, const uint8_t* bytes, size_t size) {
    std::FILE* f = std::fopen(path, "wb");
    if (!f) return false;
    const bool ok = std::fwrite(bytes, 1, size, f) == size;
    return std::fclose(f) == 0 && ok;
}

int usage() {
    std::fprintf(
        stderr,
        "usage: font_builder SOURCE OUTPUT.raw [--png GLYPHS.png] [--pages-png PAGES.png]\n");
    return 1;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 3) return usage();
    const char* source = argv[1];
    const char* output = argv[2];
    const char* glyph_png = nullptr;
    const char* pages_png = nullptr;
    for (int i = 3; i < argc; i += 2) {
        if (i + 1 >= argc) return usage();
        if (std::strcmp(argv[i], "--png") == 0) {
            glyph_png = argv[i + 1];
        } else if (std::strcmp(argv[i], "--pages-png") == 0) {
            pages_png = argv[i + 1];
        } else {
            return usage();
        }
    }

    std::vector<char> text;
    if (!read_whole_file(source, text)) {
        std::fprintf(stderr, "font_builder: cannot read %s\n", source);
        return 1;
    }
    static uint8_t strip[strip_bytes];
    const FontSourceResult result = parse_font_source(source, text.data(), strip);
    if (!result.ok) {
        std::fprintf(stderr, "font_builder: %s\n", result.message);
        return 1;
    }
    if (!write_whole_file(output, strip, sizeof strip)) {
        std::fprintf(stderr, "font_builder: cannot write %s\n", output);
        std::remove(output);
        return 1;
    }
    if (glyph_png && !write_glyph_sheet(glyph_png, strip)) return 1;
    if (pages_png && !write_page_sheet(pages_png, strip)) return 1;
    return 0;
}
