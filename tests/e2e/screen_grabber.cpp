/*
 * Samples the top-left 640x480 of the X root window on its own thread and records each change of
 * picture with a time and a colour hash. Two MIT-SHM images alternate: every grab goes into the
 * image that is not newest and is compared bytewise with the newest, and the roles swap only when
 * the two differ. start_screen_grabber blocks until the thread sets started, which it does on each
 * failure path as well as before the loop. stop_screen_grabber sets stop and joins before copying
 * frames, so the copy never races the thread.
 */
#include "tests/e2e/screen_grabber.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XShm.h>
#include <sys/ipc.h>
#include <sys/shm.h>
#include <time.h>

#include <algorithm>
#include <cstring>

#include "tests/e2e/show_replay.h"
#include "tests/support/child_process.h"

namespace {

constexpr int width = 640;
constexpr int height = 480;
// The pause between two reads: a change is placed within about this.
constexpr long grab_every_ns = 3000000;

bool one_colour(const XImage* image) {
    const auto* first = reinterpret_cast<const uint32_t*>(image->data);
    for (int y = 0; y < height; ++y) {
        const auto* row =
            reinterpret_cast<const uint32_t*>(image->data + y * image->bytes_per_line);
        for (int x = 0; x < width; ++x) {
            // Only the low 24 bits are compared, ignoring the fourth byte that colour_hash also
            // leaves out.
            if ((row[x] & 0xFFFFFFu) != (first[0] & 0xFFFFFFu)) return false;
        }
    }
    return true;
}

// One shared-memory image the X server writes the screen into.
struct ShmImage {
    XShmSegmentInfo shm{};
    XImage* image = nullptr;
};

bool make_image(Display* display, int screen, ShmImage* out) {
    out->image =
        XShmCreateImage(display, DefaultVisual(display, screen), DefaultDepth(display, screen),
                        ZPixmap, nullptr, &out->shm, width, height);
    if (!out->image) return false;
    out->shm.shmid = shmget(IPC_PRIVATE, static_cast<size_t>(out->image->bytes_per_line) * height,
                            IPC_CREAT | 0600);
    out->shm.shmaddr = out->image->data = static_cast<char*>(shmat(out->shm.shmid, nullptr, 0));
    out->shm.readOnly = False;
    XShmAttach(display, &out->shm);
    XSync(display, False);
    // Marked for removal once attached, so the segment disappears when both this process and the
    // server detach.
    shmctl(out->shm.shmid, IPC_RMID, nullptr);
    return true;
}

void free_image(Display* display, ShmImage* in) {
    XShmDetach(display, &in->shm);
    shmdt(in->shm.shmaddr);
    in->image->data = nullptr;
    XDestroyImage(in->image);
}

// Reads the screen every few milliseconds into two images in turn and
// compares the newest with the one before: light enough to leave the program
// watched, Wine and the sound server the processor they need.
void grab(ScreenGrabber* g) {
    Display* display = XOpenDisplay(nullptr);
    if (!display) {
        g->error = "no X display";
        g->started = true;
        return;
    }
    const int screen = DefaultScreen(display);
    ShmImage images[2];
    if (!XShmQueryExtension(display) || DisplayWidth(display, screen) < width ||
        DisplayHeight(display, screen) < height || !make_image(display, screen, &images[0]) ||
        !make_image(display, screen, &images[1])) {
        g->error = "the X server has no MIT-SHM or a screen smaller than 640x480";
        XCloseDisplay(display);
        g->started = true;
        return;
    }
    // The loop below runs only while error is empty, so this message stops grabbing before the
    // first read.
    if (images[0].image->bits_per_pixel != 32) g->error = "the screen is not 32 bits a pixel";
    const size_t bytes = static_cast<size_t>(images[0].image->bytes_per_line) * height;
    // newest starts at 1 with zeroed pixels, so the first grab is compared against an all-zero
    // image.
    std::memset(images[1].image->data, 0, bytes);
    const Window root = RootWindow(display, screen);
    bool showing = false;
    uint64_t last_start = 0;
    int newest = 1;
    g->started = true;
    const timespec pause{0, grab_every_ns};
    while (g->error.empty() && !g->stop.load()) {
        XImage* image = images[1 - newest].image;
        const uint64_t start = monotonic_ns();
        XShmGetImage(display, root, image, 0, 0, AllPlanes);
        const uint64_t end = monotonic_ns();
        ++g->grabs;
        g->longest_grab_ms = std::max(g->longest_grab_ms, static_cast<double>(end - start) * 1e-6);
        if (std::memcmp(images[newest].image->data, image->data, bytes) != 0) {
            // Single-colour pictures are skipped only until a picture of more than one colour has
            // been recorded.
            if (showing || !one_colour(image)) {
                showing = true;
                // Midway from the previous read's start to this read's end: a start of 100 ms and
                // an end of 104 ms place the change at 102 ms; the very first read uses its end.
                const uint64_t seen = last_start == 0 ? end : last_start + (end - last_start) / 2;
                g->frames.push_back(
                    {seen, colour_hash(reinterpret_cast<uint8_t*>(image->data),
                                       static_cast<size_t>(image->bytes_per_line), width, height)});
            }
            // Swapping only on a change keeps the comparison against the latest distinct picture.
            newest = 1 - newest;
        }
        last_start = start;
        nanosleep(&pause, nullptr);
    }
    free_image(display, &images[0]);
    free_image(display, &images[1]);
    XCloseDisplay(display);
}

}  // namespace

void start_screen_grabber(ScreenGrabber* grabber) {
    grabber->thread = std::thread(grab, grabber);
    while (!grabber->started.load()) {
        const timespec wait{0, 1000000};
        nanosleep(&wait, nullptr);
    }
}

Trace stop_screen_grabber(ScreenGrabber* grabber) {
    // Joining before the copy guarantees the thread no longer appends to frames.
    grabber->stop = true;
    if (grabber->thread.joinable()) grabber->thread.join();
    Trace trace;
    trace.frames = grabber->frames;
    trace.colour_only = true;
    return trace;
}
