// The pixel layouts the SDL2 display can report, and the test knobs that
// choose one and refuse depths. A real desktop shows any of them through a
// streaming texture; the knobs let the fallbacks of opening run for real.
#include <cstdlib>
#include <cstring>

#include "platform/sdl/display_sdl.h"

// Masks as the display reports them: for the value of one pixel read as a
// little-endian integer. SDL names the 24-bit layouts by memory byte order,
// so its BGR24 (bytes B, G, R) is our rgb24 with red in the top mask.
const SdlLayout sdl_layouts[8] = {
    {"xrgb32", 32, 0xFF0000, 0xFF00, 0xFF, SDL_PIXELFORMAT_RGB888, 4},
    {"xbgr32", 32, 0xFF, 0xFF00, 0xFF0000, SDL_PIXELFORMAT_BGR888, 4},
    {"rgb24", 24, 0xFF0000, 0xFF00, 0xFF, SDL_PIXELFORMAT_BGR24, 3},
    {"bgr24", 24, 0xFF, 0xFF00, 0xFF0000, SDL_PIXELFORMAT_RGB24, 3},
    {"rgb565", 16, 0xF800, 0x7E0, 0x1F, SDL_PIXELFORMAT_RGB565, 2},
    {"bgr565", 16, 0x1F, 0x7E0, 0xF800, SDL_PIXELFORMAT_BGR565, 2},
    {"rgb555", 16, 0x7C00, 0x3E0, 0x1F, SDL_PIXELFORMAT_RGB555, 2},
    {"bgr555", 16, 0x1F, 0x3E0, 0x7C00, SDL_PIXELFORMAT_BGR555, 2},
};

const SdlLayout* sdl_display_layout() {
    const char* name = std::getenv("QUORVEL_DISPLAY_FORMAT");
    if (name == nullptr || *name == '\0') return &sdl_layouts[0];
    for (const SdlLayout& layout : sdl_layouts) {
        if (std::strcmp(layout.name, name) == 0) return &layout;
    }
    return nullptr;
}

bool sdl_depth_refused(uint32_t bits) {
    const SdlLayout* layout = sdl_display_layout();
    if (layout == nullptr || layout->bits != bits) return true;
    const char* list = std::getenv("QUORVEL_DISPLAY_REFUSE_DEPTHS");
    if (list == nullptr) return false;
    while (*list != '\0') {
        char* end = nullptr;
        const unsigned long value = std::strtoul(list, &end, 10);
        if (end == list) {
            ++list;  // skip a separator
            continue;
        }
        if (value == bits) return true;
        list = end;
    }
    return false;
}
