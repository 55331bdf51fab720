#include "platform/window_mode.h"

namespace {

bool windowed = false;

// Room left above and below a doubled window for a title bar and a panel.
constexpr int decoration_room = 64;

}  // namespace

void use_windowed_display(bool on) { windowed = on; }

bool windowed_display() { return windowed; }

void windowed_size(int usable_width, int usable_height, int* width, int* height) {
    const bool doubled = usable_width >= 2 * 640 && usable_height >= 2 * 480 + decoration_room;
    *width = doubled ? 2 * 640 : 640;
    *height = doubled ? 2 * 480 : 480;
}
