// SDL2 events as the window messages the show understands.
#include "platform/sdl/display_sdl.h"

namespace {

constexpr intptr_t hit_client = 1;  // the cursor is over the window's client area
constexpr intptr_t mouse_move_message = 0x200;
constexpr intptr_t key_repeat_bit = 0x40000000;

// Posts only when the state changes, so a repeated focus gain or loss yields a single activation
// message.
void activate(PlatformWindow* window, bool active) {
    if (window == nullptr || window->active == active) return;
    window->active = active;
    sdl_window_post(window, WM_ACTIVATEAPP, active ? 1 : 0, 0);
}

void window_event(const SDL_WindowEvent& event) {
    PlatformWindow* window = sdl_window_from_id(event.windowID);
    if (window == nullptr) return;
    switch (event.event) {
        case SDL_WINDOWEVENT_CLOSE:
            // Marked so that the SDL_QUIT that may follow this close request does not post a
            // second WM_CLOSE.
            window->close_sent = true;
            sdl_window_post(window, WM_CLOSE, 0, 0);
            break;
        case SDL_WINDOWEVENT_FOCUS_GAINED: activate(window, true); break;
        case SDL_WINDOWEVENT_FOCUS_LOST: activate(window, false); break;
        case SDL_WINDOWEVENT_EXPOSED:
        // Both a fresh exposure and a new size send the window to be drawn again by the display
        // layer.
        case SDL_WINDOWEVENT_SIZE_CHANGED: sdl_screen_redraw(window); break;
        default: break;
    }
}

}  // namespace

// Letters become upper case, so SDLK_c gives 'C'. Digits keep their own value, because SDL's digit
// keycodes are the characters themselves. F1 to F12 count up from 0x70, so F3 gives 0x72. Any
// other unlisted key gives 0.
uint32_t sdl_virtual_key(SDL_Keycode key) {
    if (key >= SDLK_a && key <= SDLK_z) return static_cast<uint32_t>(key - SDLK_a) + 'A';
    if (key >= SDLK_0 && key <= SDLK_9) return static_cast<uint32_t>(key);
    if (key >= SDLK_F1 && key <= SDLK_F12) return static_cast<uint32_t>(key - SDLK_F1) + 0x70;
    switch (key) {
        case SDLK_ESCAPE: return VK_ESCAPE;
        case SDLK_BACKSPACE: return 0x08;
        case SDLK_TAB: return 0x09;
        case SDLK_RETURN: return 0x0D;
        case SDLK_SPACE: return 0x20;
        case SDLK_LEFT: return 0x25;
        case SDLK_UP: return 0x26;
        case SDLK_RIGHT: return 0x27;
        case SDLK_DOWN: return 0x28;
        default: return 0;
    }
}

void sdl_translate_event(const SDL_Event& event) {
    switch (event.type) {
        case SDL_KEYDOWN: {
            PlatformWindow* window = sdl_window_from_id(event.key.windowID);
            if (window == nullptr) window = sdl_first_window();  // keys with no focus window
            // The low bits always carry a count of 1; the repeat bit is added only when SDL
            // reports an auto-repeat.
            const intptr_t lparam = 1 | (event.key.repeat != 0 ? key_repeat_bit : 0);
            sdl_window_post(window, WM_KEYDOWN, sdl_virtual_key(event.key.keysym.sym), lparam);
            break;
        }
        case SDL_MOUSEMOTION: {
            PlatformWindow* window = sdl_window_from_id(event.motion.windowID);
            if (window != nullptr) {
                // The high word carries the move message and the low word carries hit_client: 1 |
                // (0x200 << 16) = 0x02000001.
                sdl_window_post(window, WM_SETCURSOR, reinterpret_cast<uintptr_t>(window),
                                hit_client | (mouse_move_message << 16));
            }
            break;
        }
        case SDL_WINDOWEVENT: window_event(event.window); break;
        case SDL_QUIT: {
            // A close request already said it; a signal (SIGINT, SIGTERM) or
            // the session ending arrives as this alone.
            PlatformWindow* window = sdl_first_window();
            // Posted only when no window close request was already sent, so each quit produces one
            // WM_CLOSE.
            if (window != nullptr && !window->close_sent) sdl_window_post(window, WM_CLOSE, 0, 0);
            break;
        }
        default: break;
    }
}
