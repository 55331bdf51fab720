#pragma once
// Our stand-in for the full-screen display library: loaded by name, a device
// with cooperative levels and display modes, a flipping chain of surfaces with
// lock, unlock and flip. The interfaces are operation tables, one per object,
// reached through the object's first member. The real library sits on SDL2
// (platform/display_sdl_*.cpp); tests load a scriptable double instead.
#include <cstdint>

#include "platform/window.h"

// Results: 0 is success, anything negative a failure.
using DisplayResult = int32_t;
constexpr DisplayResult DD_OK = 0;
constexpr DisplayResult DDERR_GENERIC = static_cast<int32_t>(0x80004005u);
constexpr DisplayResult DDERR_INVALIDPARAMS = static_cast<int32_t>(0x80070057u);
constexpr DisplayResult DDERR_UNSUPPORTED = static_cast<int32_t>(0x80004001u);
constexpr DisplayResult DDERR_NODIRECTDRAWHW = static_cast<int32_t>(0x88760255u);
constexpr DisplayResult DDERR_INVALIDMODE = static_cast<int32_t>(0x88760078u);
constexpr DisplayResult DDERR_NOEXCLUSIVEMODE = static_cast<int32_t>(0x887600E1u);
constexpr DisplayResult DDERR_NOFLIPHW = static_cast<int32_t>(0x887600B4u);
constexpr DisplayResult DDERR_NOTFOUND = static_cast<int32_t>(0x887600FFu);
constexpr DisplayResult DDERR_PRIMARYSURFACEALREADYEXISTS = static_cast<int32_t>(0x88760234u);
constexpr DisplayResult DDERR_SURFACEBUSY = static_cast<int32_t>(0x887601AEu);
constexpr DisplayResult DDERR_SURFACELOST = static_cast<int32_t>(0x887601C2u);
constexpr DisplayResult DDERR_NOTLOCKED = static_cast<int32_t>(0x887601E6u);
constexpr DisplayResult DDERR_NOTFLIPPABLE = static_cast<int32_t>(0x8876014Eu);

// Cooperative levels.
constexpr uint32_t DDSCL_FULLSCREEN = 0x1;
constexpr uint32_t DDSCL_NORMAL = 0x8;
constexpr uint32_t DDSCL_EXCLUSIVE = 0x10;

// Which fields of a SurfaceDescription are valid.
constexpr uint32_t DDSD_CAPS = 0x1;
constexpr uint32_t DDSD_HEIGHT = 0x2;
constexpr uint32_t DDSD_WIDTH = 0x4;
constexpr uint32_t DDSD_PITCH = 0x8;
constexpr uint32_t DDSD_BACKBUFFERCOUNT = 0x20;
constexpr uint32_t DDSD_LPSURFACE = 0x800;
constexpr uint32_t DDSD_PIXELFORMAT = 0x1000;

// Surface capabilities.
constexpr uint32_t DDSCAPS_BACKBUFFER = 0x4;
constexpr uint32_t DDSCAPS_COMPLEX = 0x8;
constexpr uint32_t DDSCAPS_FLIP = 0x10;
constexpr uint32_t DDSCAPS_FRONTBUFFER = 0x20;
constexpr uint32_t DDSCAPS_PRIMARYSURFACE = 0x200;
constexpr uint32_t DDSCAPS_VIDEOMEMORY = 0x4000;

// Pixel format flags.
constexpr uint32_t DDPF_PALETTEINDEXED8 = 0x20;
constexpr uint32_t DDPF_RGB = 0x40;

// Lock and flip: wait while the surface or the display is busy.
constexpr uint32_t DDLOCK_WAIT = 0x1;
constexpr uint32_t DDFLIP_WAIT = 0x1;

struct SurfaceCaps {
    uint32_t caps;
};

struct DisplayPixelFormat {
    uint32_t size;  // sizeof(DisplayPixelFormat), filled in by the caller
    uint32_t flags;
    uint32_t four_cc;
    uint32_t rgb_bit_count;
    uint32_t red_mask;
    uint32_t green_mask;
    uint32_t blue_mask;
    uint32_t alpha_mask;
};

struct SurfaceDescription {
    uint32_t size;   // sizeof(SurfaceDescription), filled in by the caller
    uint32_t flags;  // DDSD_*: which fields below are valid
    uint32_t height;
    uint32_t width;
    int32_t pitch;  // bytes from one row's start to the next row's start
    uint32_t back_buffer_count;
    void* surface;  // the top row's first byte while locked
    DisplayPixelFormat pixel_format;
    SurfaceCaps caps;
};

struct DisplayRect {
    int32_t left, top, right, bottom;
};

struct DisplayDevice;
struct DisplaySurface;

struct DisplayDeviceOps {
    uint32_t (*release)(DisplayDevice* device);
    DisplayResult (*set_cooperative_level)(DisplayDevice* device, WindowHandle window,
                                           uint32_t flags);
    // Bits per pixel of the mode; no refresh rate is asked for.
    DisplayResult (*set_display_mode)(DisplayDevice* device, uint32_t width, uint32_t height,
                                      uint32_t bits_per_pixel);
    DisplayResult (*restore_display_mode)(DisplayDevice* device);
    // outer must be null.
    DisplayResult (*create_surface)(DisplayDevice* device, const SurfaceDescription* description,
                                    DisplaySurface** surface, void* outer);
};

struct DisplaySurfaceOps {
    // Releasing the front of a chain releases the whole chain.
    uint32_t (*release)(DisplaySurface* surface);
    DisplayResult (*get_attached_surface)(DisplaySurface* surface, const SurfaceCaps* caps,
                                          DisplaySurface** attached);
    DisplayResult (*get_pixel_format)(DisplaySurface* surface, DisplayPixelFormat* format);
    // Brings back the memory of a chain that the display lost.
    DisplayResult (*restore)(DisplaySurface* surface);
    // rect null: the whole surface. Fills pitch and surface of the description.
    DisplayResult (*lock)(DisplaySurface* surface, const DisplayRect* rect,
                          SurfaceDescription* description, uint32_t flags, void* event);
    DisplayResult (*unlock)(DisplaySurface* surface, void* surface_memory);
    // target null: the chain's next surface comes to the front.
    DisplayResult (*flip)(DisplaySurface* surface, DisplaySurface* target, uint32_t flags);
};

// Every object starts with its operation table.
struct DisplayDevice {
    const DisplayDeviceOps* ops;
};
struct DisplaySurface {
    const DisplaySurfaceOps* ops;
};

// The library's creation entry point, looked up by the name "DirectDrawCreate".
// driver null: the active display driver. outer must be null.
using DirectDrawCreateProc = DisplayResult (*)(const void* driver, DisplayDevice** device,
                                               void* outer);

// Loading a library by file name and finding its entry points by name.
struct LoadedLibrary;  // opaque
using LibraryHandle = LoadedLibrary*;

struct LibraryOps {
    // Null when no library of that name exists.
    LibraryHandle (*load_library)(const char* file_name);
    // Null when the library has no entry point of that name.
    void* (*get_proc_address)(LibraryHandle library, const char* name);
    void (*free_library)(LibraryHandle library);
};

// "ddraw.dll" resolves to the SDL2 display library; every other name fails.
extern const LibraryOps real_library_ops;
// The table in use; tests point it at a double and put it back afterwards.
extern const LibraryOps* library_ops;
