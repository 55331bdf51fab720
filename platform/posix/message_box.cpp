#include "platform/message_box.h"

#include <SDL.h>
#include <pthread.h>
#include <signal.h>
#include <sys/prctl.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>

namespace {

SDL_Window* parent_window = nullptr;

// While a dialog is up. SDL shows its dialog in a child process on X11 (and
// through a helper program elsewhere), and waits for it without a timeout;
// its own SIGINT/SIGTERM handlers only queue a quit event that nobody reads
// then. So for the dialog's lifetime a signal ends the process at once with
// exit code 0, and every child forked meanwhile dies with its parent.
volatile sig_atomic_t dialog_up = 0;
pid_t dialog_parent = 0;

void end_on_signal(int) { _exit(0); }

void fork_prepare() { dialog_parent = getpid(); }

void fork_child() {
    if (dialog_up == 0) return;
    // Ctrl-C reaches the whole process group, the dialog too: it ends as well.
    signal(SIGINT, SIG_DFL);
    signal(SIGTERM, SIG_DFL);
    prctl(PR_SET_PDEATHSIG, SIGKILL);
    // The parent may have gone before the line above took effect.
    if (getppid() != dialog_parent) _exit(0);
}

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
    static bool fork_hooks = false;
    if (!fork_hooks) fork_hooks = pthread_atfork(fork_prepare, nullptr, fork_child) == 0;

    struct sigaction ending {};
    ending.sa_handler = end_on_signal;
    sigemptyset(&ending.sa_mask);
    struct sigaction old_int {
    }, old_term{};
    dialog_up = 1;
    sigaction(SIGINT, &ending, &old_int);
    sigaction(SIGTERM, &ending, &old_term);
    // Fails at once where no display can be reached; then stderr has said it.
    SDL_ShowSimpleMessageBox(SDL_MESSAGEBOX_ERROR, caption, text, parent_window);
    sigaction(SIGINT, &old_int, nullptr);
    sigaction(SIGTERM, &old_term, nullptr);
    dialog_up = 0;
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
