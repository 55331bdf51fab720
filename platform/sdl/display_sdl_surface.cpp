// The SDL2 display's surfaces: a primary surface and its back buffer over a
// chain of three buffers in plain memory. Lock, unlock and flip run on the
// timer thread and never call SDL; the main thread shows what was flipped
// (display_sdl_screen.cpp). A chain of two surfaces is carried the same way:
// the third buffer is the screen's own copy, so the flip never waits.
#include <cstring>

#include "platform/display_latency.h"
#include "platform/sdl/display_sdl.h"

namespace {

struct SdlSurface {
    DisplaySurface base;
    bool primary;
};

constexpr size_t buffer_bytes = static_cast<size_t>(sdl_max_mode_width) * sdl_max_mode_height * 4;
alignas(64) uint8_t chain_memory[3][buffer_bytes];

SdlChain chain;
SdlSurface primary_object;
SdlSurface back_object;
bool primary_alive = false;
uint32_t chain_back_count = 0;  // 0: a lone primary surface
PlatformWindow* chain_window = nullptr;

bool is_primary(DisplaySurface* surface) {
    return primary_alive && surface == &primary_object.base;
}
bool is_back(DisplaySurface* surface) {
    return primary_alive && chain_back_count > 0 && surface == &back_object.base;
}

void fill_format(DisplayPixelFormat* format) {
    const SdlLayout* layout = chain.layout;
    *format = DisplayPixelFormat{
        sizeof(DisplayPixelFormat), DDPF_RGB,          0, layout->bits, layout->red_mask,
        layout->green_mask,         layout->blue_mask, 0};
}

uint32_t surface_release(DisplaySurface* surface) {
    if (is_primary(surface)) {
        sdl_chain_release();
        return 0;
    }
    // The back buffer lives as long as its chain.
    return is_back(surface) ? 1 : 0;
}

DisplayResult get_attached_surface(DisplaySurface* surface, const SurfaceCaps* caps,
                                   DisplaySurface** attached) {
    if (attached == nullptr || caps == nullptr) return DDERR_INVALIDPARAMS;
    *attached = nullptr;
    if (!is_primary(surface) || chain_back_count == 0 || caps->caps != DDSCAPS_BACKBUFFER) {
        return DDERR_NOTFOUND;
    }
    *attached = &back_object.base;
    return DD_OK;
}

DisplayResult get_pixel_format(DisplaySurface* surface, DisplayPixelFormat* format) {
    if (format == nullptr || format->size != sizeof(DisplayPixelFormat)) {
        return DDERR_INVALIDPARAMS;
    }
    if (!is_primary(surface) && !is_back(surface)) return DDERR_SURFACELOST;
    fill_format(format);
    return DD_OK;
}

DisplayResult restore(DisplaySurface* surface) {
    // The memory is ours and SDL keeps streaming textures, so nothing is ever
    // lost while the chain exists.
    return is_primary(surface) || is_back(surface) ? DD_OK : DDERR_SURFACELOST;
}

DisplayResult lock(DisplaySurface* surface, const DisplayRect* rect,
                   SurfaceDescription* description, uint32_t, void* event) {
    if (description == nullptr || description->size != sizeof(SurfaceDescription) ||
        event != nullptr) {
        return DDERR_INVALIDPARAMS;
    }
    // The screen itself belongs to the main thread; only the back buffer is
    // written, always whole.
    if (!is_back(surface) || rect != nullptr) return DDERR_UNSUPPORTED;
    // The back buffer is the timer thread's alone, so it is busy only when
    // it is locked already; waiting for that would wait forever.
    if (chain.locked) return DDERR_SURFACEBUSY;
    chain.locked = true;
    description->flags =
        DDSD_CAPS | DDSD_HEIGHT | DDSD_WIDTH | DDSD_PITCH | DDSD_LPSURFACE | DDSD_PIXELFORMAT;
    description->width = static_cast<uint32_t>(chain.width);
    description->height = static_cast<uint32_t>(chain.height);
    description->pitch = chain.pitch;
    description->back_buffer_count = 0;
    description->surface = chain.memory[chain.back];
    description->pixel_format.size = sizeof(DisplayPixelFormat);
    fill_format(&description->pixel_format);
    description->caps.caps =
        DDSCAPS_BACKBUFFER | DDSCAPS_FLIP | DDSCAPS_COMPLEX | DDSCAPS_VIDEOMEMORY;
    return DD_OK;
}

DisplayResult unlock(DisplaySurface* surface, void* memory) {
    if (!is_back(surface)) return DDERR_INVALIDPARAMS;
    if (!chain.locked) return DDERR_NOTLOCKED;
    if (memory != nullptr && memory != chain.memory[chain.back]) return DDERR_INVALIDPARAMS;
    chain.locked = false;
    return DD_OK;
}

DisplayResult flip(DisplaySurface* surface, DisplaySurface* target, uint32_t) {
    if (!is_primary(surface) || chain_back_count == 0) return DDERR_NOTFLIPPABLE;
    if (target != nullptr) return DDERR_UNSUPPORTED;
    if (chain.locked) return DDERR_SURFACEBUSY;
    const uint32_t filled = chain.back;
    chain.flip_time_ns[filled] = sdl_steady_ns();
    chain.flip_number[filled] = ++chain.flips;
    // Publish the filled buffer and take back the one the screen gave up
    // (or the previous flip's, if the screen never took it).
    const uint32_t previous =
        chain.ready.exchange(filled | sdl_chain_fresh, std::memory_order_acq_rel);
    chain.back = previous & 3u;
    return DD_OK;
}

const DisplaySurfaceOps surface_ops = {
    surface_release, get_attached_surface, get_pixel_format, restore, lock, unlock, flip};

}  // namespace

DisplayResult sdl_chain_create(PlatformWindow* window, int32_t width, int32_t height,
                               const SdlLayout* layout, uint32_t back_count,
                               DisplaySurface** primary) {
    *primary = nullptr;
    if (primary_alive) return DDERR_PRIMARYSURFACEALREADYEXISTS;
    if (window == nullptr || window->renderer == nullptr) return DDERR_NOEXCLUSIVEMODE;
    SDL_Texture* texture = nullptr;
    if (back_count > 0) {
        texture = SDL_CreateTexture(window->renderer, layout->sdl_format,
                                    SDL_TEXTUREACCESS_STREAMING, width, height);
        if (texture == nullptr) return DDERR_GENERIC;
    }
    // Rows start on 4-byte boundaries, as display memory rows do.
    const int32_t pitch = (width * static_cast<int32_t>(layout->bytes_per_pixel) + 3) & ~3;
    for (uint8_t* buffer : chain_memory) {
        std::memset(buffer, 0, static_cast<size_t>(pitch) * static_cast<size_t>(height));
    }
    chain.width = width;
    chain.height = height;
    chain.pitch = pitch;
    chain.layout = layout;
    chain.texture = texture;
    for (uint32_t i = 0; i < 3; ++i) {
        chain.memory[i] = chain_memory[i];
        chain.flip_time_ns[i] = 0;
        chain.flip_number[i] = 0;
    }
    chain.back = 0;
    chain.locked = false;
    chain.ready.store(1, std::memory_order_relaxed);
    chain.front = 2;
    chain.shown_any = false;
    chain.flips = 0;
    chain.last_shown = 0;
    display_latency_reset();  // a new screen: measured afresh

    primary_object = SdlSurface{{&surface_ops}, true};
    back_object = SdlSurface{{&surface_ops}, false};
    primary_alive = true;
    chain_back_count = back_count;
    chain_window = window;
    if (back_count > 0) window->chain = &chain;
    *primary = &primary_object.base;
    return DD_OK;
}

bool sdl_primary_exists() { return primary_alive; }

void sdl_chain_release() {
    if (!primary_alive) return;
    if (chain_window != nullptr && chain_window->chain == &chain) chain_window->chain = nullptr;
    if (chain.texture != nullptr) SDL_DestroyTexture(chain.texture);
    chain.texture = nullptr;
    chain_window = nullptr;
    primary_alive = false;
    chain_back_count = 0;
}
