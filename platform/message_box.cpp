#include "platform/message_box.h"

#include <SDL.h>

#include <cstdio>
#include <cstdlib>

namespace {

SDL_Window* parent_window = nullptr;

bool display_available() {
    // Tests that run the intro under a display but cannot answer a dialog
    // switch it off; the message still goes to standard error.
    const char* no_dialog = std::getenv("QUORVEL_NO_DIALOG");
    if (no_dialog && *no_dialog && *no_dialog != '0') return false;
    const char* x11 = std::getenv("DISPLAY");
    const char* wayland = std::getenv("WAYLAND_DISPLAY");
    return (x11 && *x11) || (wayland && *wayland);
}

void real_show(const char* text, const char* caption) {
    std::fprintf(stderr, "%s: %s\n", caption, text);
    std::fflush(stderr);
    if (!display_available()) return;
    // Fails at once where no display can be reached; then stderr has said it.
    SDL_ShowSimpleMessageBox(SDL_MESSAGEBOX_ERROR, caption, text, parent_window);
}

}  // namespace

const MessageBoxOps real_message_box_ops = {real_show};
const MessageBoxOps* message_box_ops = &real_message_box_ops;

void show_message_box(const char* text, const char* caption) { message_box_ops->show(text, caption); }

void set_message_box_parent(void* native_window) {
    parent_window = static_cast<SDL_Window*>(native_window);
}
