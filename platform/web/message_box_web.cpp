// The error dialog in a browser page: "caption: text" on standard error
// (the console), and the page shows the text in place of its start line
// (platform/web/index.html's quorvelPage.fail). Nothing waits: the show ends after it
// and the page offers to try again.
#include <emscripten.h>

#include <cstdio>

#include "platform/message_box.h"

namespace {

EM_JS(void, page_show_error, (const char* text, const char* caption), {
    var page = typeof window == "object" ? window.quorvelPage : null;
    if (page && page.fail) page.fail(UTF8ToString(caption) + ": " + UTF8ToString(text));
});

void page_show(const char* text, const char* caption) {
    std::fprintf(stderr, "%s: %s\n", caption, text);
    std::fflush(stderr);
    page_show_error(text, caption);
}

}  // namespace

const MessageBoxOps real_message_box_ops = {page_show};
const MessageBoxOps* message_box_ops = &real_message_box_ops;

void show_message_box(const char* text, const char* caption) {
    message_box_ops->show(text, caption);
}

// The page has no window to stand above.
void set_message_box_parent(void*) {}
