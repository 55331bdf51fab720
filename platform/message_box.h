#pragma once
// The error dialog of a failed start-up.

struct MessageBoxOps {
    // Shows the text with its caption and returns when the user has confirmed.
    // A SIGINT or SIGTERM while the dialog is up ends the process with exit
    // code 0 and takes the dialog along.
    void (*show)(const char* text, const char* caption);
};

// Writes "caption: text" to standard error always, then shows a real dialog
// where a display exists. Never waits where there is no display.
extern const MessageBoxOps real_message_box_ops;
// The table in use; tests point it at a double and put it back afterwards.
extern const MessageBoxOps* message_box_ops;

void show_message_box(const char* text, const char* caption);

// The full-screen window that a dialog must appear above (an SDL_Window*), or
// null. The display layer sets it while its window is open, so that a box
// shown after the display has opened is seen and can be answered.
void set_message_box_parent(void* native_window);
