/*
 * A scriptable double of the display library. Installing it points library_ops at a loader that
 * answers only "ddraw.dll" and "DirectDrawCreate", which hand out one static device and a chain of
 * one primary and one back surface. Every call appends a line naming itself and its arguments to
 * platform_calls(), so a test can check the exact order of calls. The FakeDisplay returned on
 * install holds both the knobs a test sets to make steps fail and the state the calls update. The
 * mode's width and height are kept beside it and size the back memory when a surface is created,
 * so set_display_mode has to come before create_surface.
 */
#include "platform/fakes/fake_display_library.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>

#include "platform/fakes/fake_window.h"

namespace {

FakeDisplay fake;
// Only its address is used, as the handle load_library returns.
int library_storage = 0;
DisplayDevice device;
DisplaySurface primary;
DisplaySurface back;
uint32_t mode_width = 0, mode_height = 0;

// Logged flags are compared as text, e.g. DDSCL_FULLSCREEN | DDSCL_EXCLUSIVE logs as 0x11.
std::string hex(uint64_t value) {
    char text[24];
    std::snprintf(text, sizeof text, "0x%llx", static_cast<unsigned long long>(value));
    return text;
}

void log(const std::string& call) { platform_calls().push_back(call); }

bool listed(const std::vector<uint32_t>& list, uint32_t value) {
    return std::find(list.begin(), list.end(), value) != list.end();
}

// A scripted bit_count overrides the mode's depth: 16 bits gives 2 bytes a pixel, 32 gives 4.
uint32_t bytes_per_pixel() { return (fake.bit_count != 0 ? fake.bit_count : fake.mode_bits) / 8; }

// --- surfaces ---

uint32_t surface_release(DisplaySurface* surface) {
    log(surface == &primary ? "Release primary" : "Release back buffer");
    // Only the primary's release marks anything dead; releasing the back buffer is just logged.
    if (surface == &primary) fake.primary_alive = false;
    return 0;
}

DisplayResult get_attached_surface(DisplaySurface*, const SurfaceCaps* caps,
                                   DisplaySurface** attached) {
    log("GetAttachedSurface " + hex(caps->caps));
    *attached = nullptr;
    // The back surface is found only on a chain with a back buffer and only for a request of
    // exactly DDSCAPS_BACKBUFFER. attached was nulled first, so a failure never leaves an old
    // pointer behind.
    if (fake.back_count == 0 || caps->caps != DDSCAPS_BACKBUFFER) return DDERR_NOTFOUND;
    *attached = &back;
    return DD_OK;
}

DisplayResult get_pixel_format(DisplaySurface*, DisplayPixelFormat* format) {
    log("GetPixelFormat " + std::to_string(format->size));
    if (fake.refuse_pixel_format || format->size != sizeof(DisplayPixelFormat)) {
        return DDERR_INVALIDPARAMS;
    }
    format->flags = fake.format_flags;
    if (fake.bit_count != 0) {
        format->rgb_bit_count = fake.bit_count;
        format->red_mask = fake.red_mask;
        format->green_mask = fake.green_mask;
        format->blue_mask = fake.blue_mask;
    } else {
        format->rgb_bit_count = fake.mode_bits;
        format->red_mask = fake.mode_bits == 16 ? 0xF800 : 0xFF0000;
        format->green_mask = fake.mode_bits == 16 ? 0x7E0 : 0xFF00;
        format->blue_mask = fake.mode_bits == 16 ? 0x1F : 0xFF;
    }
    format->alpha_mask = 0;
    return DD_OK;
}

DisplayResult restore(DisplaySurface*) {
    log("Restore");
    return DD_OK;
}

DisplayResult lock(DisplaySurface* surface, const DisplayRect* rect,
                   SurfaceDescription* description, uint32_t flags, void* event) {
    log(std::string("Lock ") + (surface == &back ? "back " : "other ") + hex(flags) +
        (rect == nullptr ? "" : " rect") + (event == nullptr ? "" : " event") + " size " +
        std::to_string(description->size));
    if (fake.failing_locks != 0) {
        // A positive failing_locks fails that many locks as lost and then lets locks through. A
        // negative one fails every lock.
        if (fake.failing_locks > 0) --fake.failing_locks;
        return DDERR_SURFACELOST;
    }
    // Only the back buffer locks, and only once until it is unlocked: a second lock returns busy.
    if (surface != &back || fake.locked != 0) return DDERR_SURFACEBUSY;
    ++fake.locked;
    description->pitch = fake.pitch;
    description->surface = fake.back_memory.data();
    description->width = mode_width;
    description->height = mode_height;
    return DD_OK;
}

DisplayResult unlock(DisplaySurface* surface, void* memory) {
    log(std::string("Unlock ") + (memory == fake.back_memory.data() ? "surface" : "other"));
    if (surface != &back || fake.locked == 0) return DDERR_NOTLOCKED;
    --fake.locked;
    return DD_OK;
}

DisplayResult flip(DisplaySurface* surface, DisplaySurface* target, uint32_t flags) {
    log(std::string("Flip ") + (surface == &primary ? "primary " : "other ") +
        (target == nullptr ? "next " : "target ") + hex(flags));
    if (surface != &primary || fake.back_count == 0) return DDERR_NOTFLIPPABLE;
    ++fake.flips;
    return DD_OK;
}

const DisplaySurfaceOps surface_ops = {
    surface_release, get_attached_surface, get_pixel_format, restore, lock, unlock, flip};

// --- device ---

uint32_t device_release(DisplayDevice*) {
    log("Release device");
    fake.device_alive = false;
    return 0;
}

DisplayResult set_cooperative_level(DisplayDevice*, WindowHandle window, uint32_t flags) {
    log(std::string("SetCooperativeLevel ") + (window == nullptr ? "null " : "window ") +
        hex(flags));
    // Exactly DDSCL_NORMAL always succeeds and drops exclusive mode, even with a null window. Any
    // other flags need a window.
    if (flags == DDSCL_NORMAL) {
        fake.exclusive = false;
        return DD_OK;
    }
    if (window == nullptr || fake.refuse_exclusive) return DDERR_INVALIDPARAMS;
    fake.exclusive = true;
    return DD_OK;
}

DisplayResult set_display_mode(DisplayDevice*, uint32_t width, uint32_t height, uint32_t bits) {
    log("SetDisplayMode " + std::to_string(width) + "x" + std::to_string(height) + "x" +
        std::to_string(bits));
    // A refused depth leaves the previous mode's depth and size in place.
    if (listed(fake.refused_depths, bits)) return DDERR_INVALIDMODE;
    fake.mode_bits = bits;
    mode_width = width;
    mode_height = height;
    return DD_OK;
}

DisplayResult restore_display_mode(DisplayDevice*) {
    log("RestoreDisplayMode");
    // Only the depth is cleared: width and height stay, and so size the next surface.
    fake.mode_bits = 0;
    return DD_OK;
}

DisplayResult create_surface(DisplayDevice*, const SurfaceDescription* description,
                             DisplaySurface** surface, void* outer) {
    log("CreateSurface size " + std::to_string(description->size) + " flags " +
        hex(description->flags) + " count " + std::to_string(description->back_buffer_count) +
        " caps " + hex(description->caps.caps) + (outer == nullptr ? "" : " outer"));
    *surface = nullptr;
    const bool chain = (description->caps.caps & DDSCAPS_FLIP) != 0;
    const uint32_t count = chain ? description->back_buffer_count : 0;
    // A flipping chain is refused when its back-buffer count is listed, and a lone primary when
    // refuse_lone_primary is set. A lone primary records a count of 0, so later attached lookups
    // and flips fail.
    if (chain ? listed(fake.refused_back_counts, count) : fake.refuse_lone_primary) {
        return DDERR_NOFLIPHW;
    }
    fake.back_count = count;
    fake.primary_alive = true;
    // E.g. a 640x480 mode at 32 bits with no padding gives a pitch of 2560 and 2560 x 480 bytes,
    // all set to fresh_byte.
    fake.pitch = static_cast<int32_t>(mode_width * bytes_per_pixel()) + fake.pitch_padding;
    fake.back_memory.assign(static_cast<size_t>(fake.pitch) * mode_height, fake.fresh_byte);
    *surface = &primary;
    return DD_OK;
}

const DisplayDeviceOps device_ops = {device_release, set_cooperative_level, set_display_mode,
                                     restore_display_mode, create_surface};

DisplayResult fake_direct_draw_create(const void* driver, DisplayDevice** out, void* outer) {
    log(std::string("DirectDrawCreate") + (driver == nullptr ? "" : " driver") +
        (outer == nullptr ? "" : " outer"));
    *out = nullptr;
    if (fake.refuse_device) return DDERR_NODIRECTDRAWHW;
    fake.device_alive = true;
    *out = &device;
    return DD_OK;
}

// --- loader ---

LibraryHandle load_library(const char* file_name) {
    log("LoadLibrary " + std::string(file_name));
    if (fake.refuse_load || std::strcmp(file_name, "ddraw.dll") != 0) return nullptr;
    return reinterpret_cast<LibraryHandle>(&library_storage);
}

void* get_proc_address(LibraryHandle, const char* name) {
    log("GetProcAddress " + std::string(name));
    if (fake.refuse_lookup || std::strcmp(name, "DirectDrawCreate") != 0) return nullptr;
    return reinterpret_cast<void*>(&fake_direct_draw_create);
}

void free_library(LibraryHandle) { log("FreeLibrary"); }

const LibraryOps fake_library_ops = {load_library, get_proc_address, free_library};

}  // namespace

FakeDisplay& install_fake_display_library() {
    // Every knob and counter goes back to its default, so each test starts from the same fake. The
    // reference lets the test script failures before the code under test runs.
    fake = FakeDisplay{};
    device = DisplayDevice{&device_ops};
    primary = DisplaySurface{&surface_ops};
    back = DisplaySurface{&surface_ops};
    mode_width = 0;
    mode_height = 0;
    library_ops = &fake_library_ops;
    return fake;
}

void restore_real_display_library() { library_ops = &real_library_ops; }
