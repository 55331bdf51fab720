// The error dialog on Windows: SDL's box is the system's own MessageBox,
// modal to the full-screen window when one is open, so it shows above it.
// There is no child process to take along: closing the console or ending
// the process ends the box with it.
#include <SDL.h>

#include <cstdio>
#include <cstdlib>

#include "platform/message_box.h"

namespace {

SDL_Window* parent_window = nullptr;

// Tests that cannot answer a dialog switch it off; the message still goes to
// standard error.
bool dialog_wanted() {
    const char* no_dialog = std::getenv("QUORVEL_NO_DIALOG");
    return !(no_dialog && *no_dialog && *no_dialog != '0');
}

void real_show(const char* text, const char* caption) {
    std::fprintf(stderr, "%s: %s\n", caption, text);
    std::fflush(stderr);
    if (!dialog_wanted()) return;
    SDL_ShowSimpleMessageBox(SDL_MESSAGEBOX_ERROR, caption, text, parent_window);
}

}  // namespace

const MessageBoxOps real_message_box_ops = {real_show};
const MessageBoxOps* message_box_ops = &real_message_box_ops;

void show_message_box(const char* text, const char* caption) {
    message_box_ops->show(text, caption);
}

void set_message_box_parent(void* native_window) {
    parent_window = static_cast<SDL_Window*>(native_window);
}
