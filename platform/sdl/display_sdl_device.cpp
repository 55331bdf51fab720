// The SDL2 display device: cooperative levels, display modes and the primary
// surface. The display is the desktop at its own resolution; "taking 640x480"
// means scaling the frame to fit with its aspect kept (black borders) and
// smooth filtering, so no real mode switch ever happens.
#include "platform/sdl/display_sdl.h"
#include "platform/window_mode.h"

namespace {

struct SdlDevice {
    DisplayDevice base;
    int32_t references;
    const SdlLayout* layout;
    PlatformWindow* exclusive_window;  // the window the display is taken for, or null
    uint32_t mode_width, mode_height;  // 0: no mode set
};

SdlDevice device;
bool device_in_use = false;

SdlDevice* from(DisplayDevice* object) {
    return object == &device.base && device_in_use ? &device : nullptr;
}

void leave_exclusive() {
    PlatformWindow* window = device.exclusive_window;
    if (window == nullptr) return;
    // The chain's texture belongs to the renderer that goes now.
    sdl_chain_release();
    if (window->renderer != nullptr) SDL_DestroyRenderer(window->renderer);
    window->renderer = nullptr;
    SDL_SetWindowFullscreen(window->sdl_window, 0);
    SDL_HideWindow(window->sdl_window);
    SDL_ShowCursor(SDL_ENABLE);
    device.exclusive_window = nullptr;
    device.mode_width = 0;
    device.mode_height = 0;
}

// Full screen on the show's monitor. Where that monitor is only part of
// SDL's display, SDL's full screen would cover every monitor: the borderless
// window made at the monitor's place and size stays so instead.
bool fill_monitor(SDL_Window* sdl_window) {
    SDL_Rect monitor;
    if (!sdl_show_bounds(&monitor)) {
        return SDL_SetWindowFullscreen(sdl_window, SDL_WINDOW_FULLSCREEN_DESKTOP) == 0;
    }
    SDL_SetWindowPosition(sdl_window, monitor.x, monitor.y);
    SDL_SetWindowSize(sdl_window, monitor.w, monitor.h);
    return true;
}

DisplayResult take_exclusive(PlatformWindow* window) {
    if (window == nullptr || window->sdl_window == nullptr) return DDERR_INVALIDPARAMS;
    if (device.exclusive_window == window) return DD_OK;
    if (device.exclusive_window != nullptr) return DDERR_GENERIC;

    SDL_Window* sdl_window = window->sdl_window;
    const bool windowed = windowed_display();
    if (!windowed && !fill_monitor(sdl_window)) return DDERR_GENERIC;
    // Presents wait for the screen's refresh where the display offers it, so
    // no frame is ever shown torn. Only the main thread presents and it only
    // pumps, so the wait costs only latency, which the display measures
    // (display_latency.h). SDL_RENDER_VSYNC=0 in the environment still wins.
    SDL_SetHint(SDL_HINT_RENDER_VSYNC, "1");
    SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "linear");
    // Made before the window shows: SDL may remake the window underneath to
    // suit the renderer, and a window replaced after showing loses the focus.
    window->renderer = SDL_CreateRenderer(sdl_window, -1, 0);
    if (window->renderer == nullptr) {
        SDL_SetWindowFullscreen(sdl_window, 0);
        return DDERR_GENERIC;
    }
    SDL_ShowWindow(sdl_window);
    SDL_RaiseWindow(sdl_window);
    sdl_screen_redraw(window);  // black until the first frame arrives
    if (!windowed) SDL_ShowCursor(SDL_DISABLE);
    device.exclusive_window = window;
    // Taking the display makes the show the active application.
    window->active = true;
    sdl_window_post(window, WM_ACTIVATEAPP, 1, 0);
    return DD_OK;
}

uint32_t device_release(DisplayDevice* object) {
    SdlDevice* self = from(object);
    if (self == nullptr) return 0;
    if (--self->references > 0) return static_cast<uint32_t>(self->references);
    sdl_chain_release();
    leave_exclusive();
    device_in_use = false;
    return 0;
}

DisplayResult set_cooperative_level(DisplayDevice* object, WindowHandle window, uint32_t flags) {
    if (from(object) == nullptr) return DDERR_INVALIDPARAMS;
    if (flags == (DDSCL_EXCLUSIVE | DDSCL_FULLSCREEN)) return take_exclusive(window);
    if (flags == DDSCL_NORMAL) {
        leave_exclusive();
        return DD_OK;
    }
    return DDERR_INVALIDPARAMS;
}

DisplayResult set_display_mode(DisplayDevice* object, uint32_t width, uint32_t height,
                               uint32_t bits_per_pixel) {
    SdlDevice* self = from(object);
    if (self == nullptr) return DDERR_INVALIDPARAMS;
    if (self->exclusive_window == nullptr) return DDERR_NOEXCLUSIVEMODE;
    if (width == 0 || height == 0 || width > sdl_max_mode_width || height > sdl_max_mode_height ||
        sdl_depth_refused(bits_per_pixel)) {
        return DDERR_INVALIDMODE;
    }
    // The surfaces are made for the mode in force.
    if (sdl_primary_exists()) return DDERR_PRIMARYSURFACEALREADYEXISTS;
    if (SDL_RenderSetLogicalSize(self->exclusive_window->renderer, static_cast<int>(width),
                                 static_cast<int>(height)) != 0) {
        return DDERR_GENERIC;
    }
    self->mode_width = width;
    self->mode_height = height;
    return DD_OK;
}

DisplayResult restore_display_mode(DisplayDevice* object) {
    SdlDevice* self = from(object);
    if (self == nullptr) return DDERR_INVALIDPARAMS;
    // The desktop's mode never changed; only our scaling goes.
    self->mode_width = 0;
    self->mode_height = 0;
    return DD_OK;
}

DisplayResult create_surface(DisplayDevice* object, const SurfaceDescription* description,
                             DisplaySurface** surface, void* outer) {
    SdlDevice* self = from(object);
    if (surface == nullptr) return DDERR_INVALIDPARAMS;
    *surface = nullptr;
    if (self == nullptr || description == nullptr || outer != nullptr ||
        description->size != sizeof(SurfaceDescription)) {
        return DDERR_INVALIDPARAMS;
    }
    const uint32_t caps = (description->flags & DDSD_CAPS) != 0 ? description->caps.caps : 0;
    // Only the primary surface exists here: the frame is converted straight into it.
    if ((caps & DDSCAPS_PRIMARYSURFACE) == 0) return DDERR_UNSUPPORTED;
    if (self->exclusive_window == nullptr) return DDERR_NOEXCLUSIVEMODE;
    if (self->mode_width == 0) return DDERR_INVALIDMODE;

    uint32_t back_count = 0;
    if ((caps & DDSCAPS_FLIP) != 0) {
        if ((caps & DDSCAPS_COMPLEX) == 0 || (description->flags & DDSD_BACKBUFFERCOUNT) == 0 ||
            description->back_buffer_count == 0) {
            return DDERR_INVALIDPARAMS;
        }
        // Three buffers in memory carry a chain of two or three surfaces.
        if (description->back_buffer_count > 2) return DDERR_NOFLIPHW;
        back_count = description->back_buffer_count;
    } else if ((description->flags & DDSD_BACKBUFFERCOUNT) != 0 &&
               description->back_buffer_count != 0) {
        return DDERR_INVALIDPARAMS;  // back buffers without a flipping chain
    }
    return sdl_chain_create(self->exclusive_window, static_cast<int32_t>(self->mode_width),
                            static_cast<int32_t>(self->mode_height), self->layout, back_count,
                            surface);
}

const DisplayDeviceOps device_ops = {device_release, set_cooperative_level, set_display_mode,
                                     restore_display_mode, create_surface};

}  // namespace

void sdl_device_forget_window(PlatformWindow* window) {
    if (device_in_use && device.exclusive_window == window) leave_exclusive();
}

DisplayResult sdl_direct_draw_create(const void* driver, DisplayDevice** out, void* outer) {
    if (out == nullptr) return DDERR_INVALIDPARAMS;
    *out = nullptr;
    // Only the active display driver, and no aggregation.
    if (driver != nullptr || outer != nullptr) return DDERR_INVALIDPARAMS;
    const SdlLayout* layout = sdl_display_layout();
    if (layout == nullptr) return DDERR_UNSUPPORTED;
    if (device_in_use) return DDERR_GENERIC;  // one device at a time
    if (!sdl_video_open()) return DDERR_NODIRECTDRAWHW;
    device = SdlDevice{{&device_ops}, 1, layout, nullptr, 0, 0};
    device_in_use = true;
    *out = &device.base;
    return DD_OK;
}
