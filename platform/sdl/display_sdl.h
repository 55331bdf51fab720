#pragma once
// What the SDL2 window layer and the SDL2 display library share.
//
// Only the main thread calls SDL. The timer thread's lock, unlock and flip work
// on a chain of three buffers in plain memory, in the display's pixel layout:
// it fills the back buffer and publishes it with one atomic exchange; the main
// thread's message pump takes the newest published buffer, uploads it into a
// streaming texture and presents it. Neither side ever waits for the other.
#include <SDL.h>

#include <atomic>
#include <cstdint>

#include "platform/display_library.h"
#include "platform/window.h"

// One of the eight RGB layouts the display can report.
struct SdlLayout {
    const char* name;  // as QUORVEL_DISPLAY_FORMAT spells it
    uint32_t bits;
    uint32_t red_mask, green_mask, blue_mask;
    uint32_t sdl_format;
    uint32_t bytes_per_pixel;
};

// The layout this display offers: QUORVEL_DISPLAY_FORMAT (xrgb32, xbgr32,
// rgb24, bgr24, rgb565, bgr565, rgb555, bgr555), xrgb32 when unset; null for a
// name that is none of these.
const SdlLayout* sdl_display_layout();
// The eight layouts, for tests and tools.
extern const SdlLayout sdl_layouts[8];
// A depth named in QUORVEL_DISPLAY_REFUSE_DEPTHS (comma separated), or one
// other than the layout's own, is refused by set_display_mode.
bool sdl_depth_refused(uint32_t bits);

// Brings up SDL's video once per process and keeps it. Fails where SDL could
// only reach its offscreen or dummy driver (no display at all), unless
// QUORVEL_ALLOW_HEADLESS_VIDEO=1 asks for those explicitly.
bool sdl_video_open();

// Whether starting SDL's video here is safe to try: false where it would
// crash the process (posix/: SDL 2.26's Wayland start on a compositor with
// no seat, tried in a child first; windows/: always true).
bool sdl_video_start_survives();

// The desktop area the show covers: the primary monitor. True when that is
// only part of SDL's display (several monitors on one X screen), where SDL's
// full screen would span them all and the window is sized to it instead.
bool sdl_show_bounds(SDL_Rect* bounds);

constexpr int32_t sdl_max_mode_width = 1024;
constexpr int32_t sdl_max_mode_height = 768;
constexpr uint32_t sdl_chain_fresh = 0x4;  // in SdlChain::ready: not yet taken

struct SdlChain {
    uint8_t* memory[3];
    int32_t width, height, pitch;
    const SdlLayout* layout;
    SDL_Texture* texture;  // main thread only
    // Timer-thread side: the buffer being filled, and whether it is locked.
    uint32_t back;
    bool locked;
    // The newest flipped buffer, with sdl_chain_fresh while the main thread
    // has not taken it yet. The only value both threads touch.
    std::atomic<uint32_t> ready;
    // Main-thread side: the buffer in the texture, and whether one arrived.
    uint32_t front;
    bool shown_any;
    // For measurements, written by the flip before it publishes the buffer:
    // when each buffer was flipped (steady clock, ns) and its flip's number.
    uint64_t flip_time_ns[3];
    uint64_t flip_number[3];
    uint64_t flips;       // timer-thread side: flips so far
    uint64_t last_shown;  // main-thread side: number of the last flip shown
};

struct PlatformWindow {
    SDL_Window* sdl_window;
    const WindowClass* window_class;
    SDL_Renderer* renderer;  // made when the display takes the window for itself
    SdlChain* chain;         // the flipping chain shown in this window, or null
    bool active;             // WM_ACTIVATEAPP last said non-zero
    bool close_sent;         // a WM_CLOSE went out for a window close request
};

// The chain behind the primary surface (display_sdl_surface.cpp). back_count
// 0 makes a lone primary surface without a back buffer.
DisplayResult sdl_chain_create(PlatformWindow* window, int32_t width, int32_t height,
                               const SdlLayout* layout, uint32_t back_count,
                               DisplaySurface** primary);
bool sdl_primary_exists();
// A window that goes away takes the display's hold on it along.
void sdl_device_forget_window(PlatformWindow* window);
// Releases the primary surface and its chain, if there is one.
void sdl_chain_release();

// Queues a message for the window; the next peek_message delivers it.
void sdl_window_post(WindowHandle window, uint32_t message, uintptr_t wparam, intptr_t lparam);
// The live window that SDL knows by this id, or null.
PlatformWindow* sdl_window_from_id(uint32_t window_id);
// The first live window, or null.
PlatformWindow* sdl_first_window();
// Turns one SDL event into the messages it means (window_sdl_events.cpp).
void sdl_translate_event(const SDL_Event& event);
// The virtual-key code for an SDL key; 0 for keys the show has no code for.
uint32_t sdl_virtual_key(SDL_Keycode key);

// Main thread: uploads and presents the newest flipped buffer, if there is one
// the screen does not show yet.
void sdl_screen_show_newest(PlatformWindow* window);
// Main thread: presents again what the window shows (after an expose).
void sdl_screen_redraw(PlatformWindow* window);

// Measurement hook: called on the main thread for every frame that reaches
// the screen, with its flip time, the time its present returned (steady
// clock, ns) and the number of flipped frames that were never shown because a
// newer one replaced them first.
using SdlScreenRecorder = void (*)(uint64_t flip_ns, uint64_t shown_ns, uint64_t skipped);
void sdl_screen_set_recorder(SdlScreenRecorder recorder);

uint64_t sdl_steady_ns();

// The display library's entry point, reached by name through the loader.
DisplayResult sdl_direct_draw_create(const void* driver, DisplayDevice** out, void* outer);
