// PLACEHOLDER until the SDL2 window lands: no window can be made and no
// message ever arrives.
#include "platform/window.h"

namespace {
bool no_register(const WindowClass*) { return false; }
WindowHandle no_window(const char*, const char*, uint32_t) { return nullptr; }
void no_destroy(WindowHandle) {}
bool no_message(WindowMessage*, WindowHandle) { return false; }
void no_translate(const WindowMessage*) {}
intptr_t no_dispatch(const WindowMessage*) { return 0; }
intptr_t no_default(WindowHandle, uint32_t, uintptr_t, intptr_t) { return 0; }
void no_cursor(const void*) {}
void no_screen_saver(bool) {}
}  // namespace

const WindowOps real_window_ops = {no_register, no_window, no_destroy, no_message, no_translate,
                                   no_dispatch, no_default, no_cursor, no_screen_saver};
const WindowOps* window_ops = &real_window_ops;
