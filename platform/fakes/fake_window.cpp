/*
 * A window double behind window_ops. Create, destroy, the default procedure, cursor and
 * screen-saver calls append text to the shared platform_calls log. The test feeds messages through
 * fake_window_post into a queue that fake_peek drains. Dispatch hands a message to the registered
 * class's window procedure only when it addresses the live window, whose handle is the address of
 * one static int.
 */
#include "platform/fakes/fake_window.h"

#include <cstdio>

namespace {

FakeWindow fake;
// Storage whose address serves as the one window handle.
int window_storage = 0;

std::string hex(uint64_t value) {
    // Room for "0x", sixteen hex digits and the terminator.
    char text[24];
    std::snprintf(text, sizeof text, "0x%llx", static_cast<unsigned long long>(value));
    return text;
}

bool fake_register(const WindowClass* window_class) {
    platform_calls().push_back("RegisterClass " + std::string(window_class->class_name));
    fake.window_class = window_class;
    return true;
}

WindowHandle fake_create(const char* class_name, const char* title, uint32_t style) {
    platform_calls().push_back("CreateWindow " + std::string(class_name) + " / " + title + " " +
                               hex(style));
    // The call is logged even when it fails; with no class registered, no window is made.
    if (fake.refuse_window || fake.window_class == nullptr) return nullptr;
    fake.window = fake_window_handle();
    return fake.window;
}

void fake_destroy(WindowHandle window) {
    platform_calls().push_back(window == nullptr ? "DestroyWindow null" : "DestroyWindow window");
    // Destroying another handle or a null one leaves the live window in place.
    if (window != nullptr && window == fake.window) fake.window = nullptr;
}

bool fake_peek(WindowMessage* message, WindowHandle window) {
    for (auto it = fake.queue.begin(); it != fake.queue.end(); ++it) {
        // A null filter takes the oldest message of any window; otherwise it takes the oldest for
        // that window and leaves the rest in order.
        if (window != nullptr && it->window != window) continue;
        *message = *it;
        fake.queue.erase(it);
        return true;
    }
    return false;
}

void fake_translate(const WindowMessage*) {}

intptr_t fake_dispatch(const WindowMessage* message) {
    // A message for a stale or foreign handle, or one sent before any class is registered, answers
    // 0 without reaching the procedure.
    if (fake.window_class == nullptr || message->window != fake.window) return 0;
    return fake.window_class->window_proc(message->window, message->message, message->wparam,
                                          message->lparam);
}

intptr_t fake_default(WindowHandle window, uint32_t message, uintptr_t wparam, intptr_t lparam) {
    platform_calls().push_back("DefWindowProc " + hex(message));
    fake.defaulted.push_back(WindowMessage{window, message, wparam, lparam});
    return fake.default_result;
}

void fake_cursor(const void* cursor) {
    platform_calls().push_back(cursor == nullptr ? "SetCursor null" : "SetCursor cursor");
}

void fake_screen_saver(bool active) {
    platform_calls().push_back(active ? "ScreenSaver on" : "ScreenSaver off");
}

const WindowOps fake_window_ops = {fake_register, fake_create,    fake_destroy,
                                   fake_peek,     fake_translate, fake_dispatch,
                                   fake_default,  fake_cursor,    fake_screen_saver};

}  // namespace

std::vector<std::string>& platform_calls() {
    static std::vector<std::string> calls;
    return calls;
}

FakeWindow& install_fake_window() {
    fake = FakeWindow{};
    platform_calls().clear();
    window_ops = &fake_window_ops;
    return fake;
}

void restore_real_window() { window_ops = &real_window_ops; }

void fake_window_post(uint32_t message, uintptr_t wparam, intptr_t lparam) {
    // The message carries whatever window is live when it is posted, so posting before
    // create_window gives it a null handle.
    fake.queue.push_back(WindowMessage{fake.window, message, wparam, lparam});
}

WindowHandle fake_window_handle() { return reinterpret_cast<WindowHandle>(&window_storage); }
