// The SDL2 display library's own contract, on SDL's dummy video driver (asked
// for explicitly, so no display is needed): what it accepts, what it refuses
// and with which result.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "display/converters.h"
#include "platform/display_library.h"
#include "platform/sdl/display_sdl.h"

namespace {

// The loader matches the library name regardless of case (ddraw.dll and DDRAW.DLL both load) but
// only as the whole name, so a bare stem, an added suffix, another library or an empty name gives
// no handle. Entry points are looked up exactly: only "DirectDrawCreate" resolves, to
// sdl_direct_draw_create, while a lower-case spelling or the Ex variant gives nullptr.
TEST(DisplayLibraryLoader, FindsOnlyTheDisplayLibraryAndItsEntryPoint) {
    const struct {
        const char* name;
        bool loads;
    } libraries[] = {{"ddraw.dll", true},     {"DDRAW.DLL", true},    {"ddraw", false},
                     {"ddraw.dll.so", false}, {"BASSMOD.dll", false}, {"", false}};
    for (const auto& library : libraries) {
        SCOPED_TRACE(library.name);
        const LibraryHandle handle = real_library_ops.load_library(library.name);
        EXPECT_EQ(handle != nullptr, library.loads);
        // A refused name yields no handle, so there is nothing to look up or free.
        if (handle == nullptr) continue;
        EXPECT_EQ(real_library_ops.get_proc_address(handle, "DirectDrawCreate"),
                  reinterpret_cast<void*>(&sdl_direct_draw_create));
        EXPECT_EQ(real_library_ops.get_proc_address(handle, "directdrawcreate"), nullptr);
        EXPECT_EQ(real_library_ops.get_proc_address(handle, "DirectDrawCreateEx"), nullptr);
        real_library_ops.free_library(handle);
    }
}

// Every layout names the SDL format whose masks it reports, and the masks
// are a row of the converter table.
TEST(DisplayLayouts, AgreeWithSdlAndTheConverterTable) {
    // Index i pairs this array with sdl_layouts, so both must list the eight layouts in the same
    // order.
    const PixelConverter converters[8] = {convert_xrgb32, convert_xbgr32, convert_rgb24,
                                          convert_bgr24,  convert_rgb565, convert_bgr565,
                                          convert_rgb555, convert_bgr555};
    for (int i = 0; i < 8; ++i) {
        const SdlLayout& layout = sdl_layouts[i];
        SCOPED_TRACE(layout.name);
        int bits = 0;
        Uint32 red = 0, green = 0, blue = 0, alpha = 0;
        // SDL derives the masks from its own format enum; the layout's stored masks must equal
        // them.
        ASSERT_TRUE(
            SDL_PixelFormatEnumToMasks(layout.sdl_format, &bits, &red, &green, &blue, &alpha));
        EXPECT_EQ(red, layout.red_mask);
        EXPECT_EQ(green, layout.green_mask);
        EXPECT_EQ(blue, layout.blue_mask);
        EXPECT_EQ(SDL_BYTESPERPIXEL(layout.sdl_format), layout.bytes_per_pixel);
        // Picking a converter from the layout's bit count and masks must give the converter at the
        // same index, which ties each layout to one row of the table.
        EXPECT_EQ(
            select_converter(layout.bits, layout.red_mask, layout.green_mask, layout.blue_mask),
            converters[i]);
    }
}

// Window procedure that answers 0 to every message; the test reads the queue with peek_message
// instead.
intptr_t quiet_proc(WindowHandle, uint32_t, uintptr_t, intptr_t) { return 0; }

// Describes a flipping primary with the given number of back buffers; size is set to the struct's
// own size, which create_surface checks.
SurfaceDescription chain(uint32_t back_buffers) {
    SurfaceDescription description{};
    description.size = sizeof description;
    description.flags = DDSD_CAPS | DDSD_BACKBUFFERCOUNT;
    description.back_buffer_count = back_buffers;
    description.caps.caps =
        DDSCAPS_PRIMARYSURFACE | DDSCAPS_FLIP | DDSCAPS_COMPLEX | DDSCAPS_VIDEOMEMORY;
    return description;
}

// One test, because SDL's video comes up once per process and stays: the
// refusal of a display-less driver must be seen before it is allowed.
TEST(SdlDisplayLibrary, RefusesWhatItCannotDoAndDoesTheRest) {
    // The dummy driver is forced so no display is needed, and the QUORVEL_ variables are cleared
    // so settings left in the environment cannot change the results below.
    setenv("SDL_VIDEODRIVER", "dummy", 1);
    unsetenv("QUORVEL_ALLOW_HEADLESS_VIDEO");
    unsetenv("QUORVEL_DISPLAY_FORMAT");
    unsetenv("QUORVEL_DISPLAY_REFUSE_DEPTHS");
    // A non-null starting value shows that the refusal writes nullptr back rather than leaving the
    // pointer untouched.
    DisplayDevice* device = reinterpret_cast<DisplayDevice*>(1);
    // A driver that shows nothing is no display.
    EXPECT_EQ(sdl_direct_draw_create(nullptr, &device, nullptr), DDERR_NODIRECTDRAWHW);
    EXPECT_EQ(device, nullptr);

    // With headless video allowed, the dummy driver is accepted, but a non-null first or third
    // argument is still refused before any device is made.
    setenv("QUORVEL_ALLOW_HEADLESS_VIDEO", "1", 1);
    int marker = 0;
    EXPECT_EQ(sdl_direct_draw_create(&marker, &device, nullptr), DDERR_INVALIDPARAMS);
    EXPECT_EQ(sdl_direct_draw_create(nullptr, &device, &marker), DDERR_INVALIDPARAMS);
    ASSERT_EQ(sdl_direct_draw_create(nullptr, &device, nullptr), DD_OK);
    DisplayDevice* second = nullptr;
    // Only one device lives at a time: a second create while the first is held fails with
    // DDERR_GENERIC.
    EXPECT_EQ(sdl_direct_draw_create(nullptr, &second, nullptr), DDERR_GENERIC);
    const DisplayDeviceOps& ops = *device->ops;

    static const WindowClass window_class{0, quiet_proc, nullptr, "display library test"};
    real_window_ops.register_class(&window_class);
    const WindowHandle window = real_window_ops.create_window("display library test", "t", 0);
    ASSERT_NE(window, nullptr);

    // Mode and surfaces only with the display taken.
    EXPECT_EQ(ops.set_display_mode(device, 640, 480, 32), DDERR_NOEXCLUSIVEMODE);
    // Exclusive full-screen needs a window; a null window is refused.
    EXPECT_EQ(ops.set_cooperative_level(device, nullptr, DDSCL_EXCLUSIVE | DDSCL_FULLSCREEN),
              DDERR_INVALIDPARAMS);
    // Exclusive without full-screen is refused too: only the pair of flags is taken.
    EXPECT_EQ(ops.set_cooperative_level(device, window, DDSCL_EXCLUSIVE), DDERR_INVALIDPARAMS);
    ASSERT_EQ(ops.set_cooperative_level(device, window, DDSCL_EXCLUSIVE | DDSCL_FULLSCREEN), DD_OK);
    // Taking the display makes the window the active application.
    WindowMessage message{};
    // Activation comes as a queued WM_ACTIVATEAPP whose wparam of 1 means the window became
    // active.
    ASSERT_TRUE(real_window_ops.peek_message(&message, window));
    EXPECT_EQ(message.message, WM_ACTIVATEAPP);
    EXPECT_EQ(message.wparam, 1u);

    DisplaySurface* primary = nullptr;
    SurfaceDescription two = chain(2);
    // Surfaces need a mode first: before set_display_mode succeeds, create_surface gives
    // DDERR_INVALIDMODE.
    EXPECT_EQ(ops.create_surface(device, &two, &primary, nullptr), DDERR_INVALIDMODE);
    // With no layout chosen the display takes 32 bits, so depth 24 is refused, and so is a
    // 4096-pixel width.
    EXPECT_EQ(ops.set_display_mode(device, 640, 480, 24), DDERR_INVALIDMODE);
    EXPECT_EQ(ops.set_display_mode(device, 4096, 480, 32), DDERR_INVALIDMODE);
    ASSERT_EQ(ops.set_display_mode(device, 640, 480, 32), DD_OK);

    SurfaceDescription three_back = chain(3);
    // Three back buffers are refused with DDERR_NOFLIPHW, while two are accepted below.
    EXPECT_EQ(ops.create_surface(device, &three_back, &primary, nullptr), DDERR_NOFLIPHW);
    SurfaceDescription wrong_size = chain(2);
    // A size field other than sizeof SurfaceDescription, here 108, is refused as invalid.
    wrong_size.size = 108;
    EXPECT_EQ(ops.create_surface(device, &wrong_size, &primary, nullptr), DDERR_INVALIDPARAMS);
    ASSERT_EQ(ops.create_surface(device, &two, &primary, nullptr), DD_OK);
    DisplaySurface* another = nullptr;
    // Only one primary per device while the first is alive.
    EXPECT_EQ(ops.create_surface(device, &two, &another, nullptr),
              DDERR_PRIMARYSURFACEALREADYEXISTS);

    const DisplaySurfaceOps& surface = *primary->ops;
    DisplaySurface* back = nullptr;
    const SurfaceCaps flip_caps{DDSCAPS_FLIP};
    // The back buffer is found only by DDSCAPS_BACKBUFFER; asking with DDSCAPS_FLIP finds nothing.
    EXPECT_EQ(surface.get_attached_surface(primary, &flip_caps, &back), DDERR_NOTFOUND);
    const SurfaceCaps back_caps{DDSCAPS_BACKBUFFER};
    ASSERT_EQ(surface.get_attached_surface(primary, &back_caps, &back), DD_OK);

    DisplayPixelFormat format{};
    // The format's size must equal sizeof format; 33 is refused.
    format.size = 32 + 1;
    EXPECT_EQ(surface.get_pixel_format(primary, &format), DDERR_INVALIDPARAMS);
    format.size = sizeof format;
    ASSERT_EQ(surface.get_pixel_format(primary, &format), DD_OK);
    EXPECT_EQ(format.flags, DDPF_RGB);
    EXPECT_EQ(format.rgb_bit_count, 32u);
    EXPECT_EQ(format.red_mask, 0xFF0000u);
    EXPECT_EQ(format.green_mask, 0xFF00u);
    EXPECT_EQ(format.blue_mask, 0xFFu);

    // Lock, unlock and flip: the back buffer alone, one lock at a time.
    EXPECT_EQ(surface.restore(primary), DD_OK);
    SurfaceDescription locked{};
    locked.size = sizeof locked;
    // Only the back buffer can be locked; the primary is refused. For 640 pixels of 4 bytes the
    // pitch is 2560.
    EXPECT_EQ(surface.lock(primary, nullptr, &locked, DDLOCK_WAIT, nullptr), DDERR_UNSUPPORTED);
    ASSERT_EQ(surface.lock(back, nullptr, &locked, DDLOCK_WAIT, nullptr), DD_OK);
    EXPECT_EQ(locked.pitch, 640 * 4);
    EXPECT_EQ(locked.width, 640u);
    EXPECT_EQ(locked.height, 480u);
    void* const first_buffer = locked.surface;
    ASSERT_NE(first_buffer, nullptr);
    // A copy, so the refused second lock cannot overwrite the description of the lock that is
    // held.
    SurfaceDescription again = locked;
    EXPECT_EQ(surface.lock(back, nullptr, &again, DDLOCK_WAIT, nullptr), DDERR_SURFACEBUSY);
    EXPECT_EQ(surface.flip(primary, nullptr, DDFLIP_WAIT), DDERR_SURFACEBUSY);
    EXPECT_EQ(surface.unlock(back, first_buffer), DD_OK);
    // A second unlock of the same buffer finds no lock and gives DDERR_NOTLOCKED.
    EXPECT_EQ(surface.unlock(back, first_buffer), DDERR_NOTLOCKED);
    // Flip is asked of the primary only, and only without an explicit target surface.
    EXPECT_EQ(surface.flip(back, nullptr, DDFLIP_WAIT), DDERR_NOTFLIPPABLE);
    EXPECT_EQ(surface.flip(primary, back, DDFLIP_WAIT), DDERR_UNSUPPORTED);
    ASSERT_EQ(surface.flip(primary, nullptr, DDFLIP_WAIT), DD_OK);
    // The flipped buffer went to the screen; the next lock fills another.
    ASSERT_EQ(surface.lock(back, nullptr, &locked, DDLOCK_WAIT, nullptr), DD_OK);
    // After a flip the next lock hands out a different buffer, so drawing never goes into the one
    // on screen.
    EXPECT_NE(locked.surface, first_buffer);
    EXPECT_EQ(surface.unlock(back, locked.surface), DD_OK);

    // Releasing the primary drops its count to 0, and its back buffer goes with it: locking it is
    // refused afterwards.
    EXPECT_EQ(surface.release(primary), 0u);
    EXPECT_EQ(surface.lock(back, nullptr, &locked, DDLOCK_WAIT, nullptr), DDERR_UNSUPPORTED);

    // A lone primary has no back buffer and does not flip.
    SurfaceDescription lone{};
    lone.size = sizeof lone;
    lone.flags = DDSD_CAPS;
    lone.caps.caps = DDSCAPS_PRIMARYSURFACE | DDSCAPS_VIDEOMEMORY;
    // The primary pointer is reused for a description with no back buffer count.
    ASSERT_EQ(ops.create_surface(device, &lone, &primary, nullptr), DD_OK);
    EXPECT_EQ(surface.get_attached_surface(primary, &back_caps, &back), DDERR_NOTFOUND);
    EXPECT_EQ(back, nullptr);
    EXPECT_EQ(surface.flip(primary, nullptr, DDFLIP_WAIT), DDERR_NOTFLIPPABLE);
    surface.release(primary);

    // Another layout takes only its own depth.
    setenv("QUORVEL_DISPLAY_FORMAT", "rgb565", 1);
    // The format variable is read at set_display_mode, so changing it mid-run takes effect: rgb565
    // takes only 16 bits.
    EXPECT_EQ(ops.set_display_mode(device, 640, 480, 32), DDERR_INVALIDMODE);
    EXPECT_EQ(ops.set_display_mode(device, 640, 480, 24), DDERR_INVALIDMODE);
    EXPECT_EQ(ops.set_display_mode(device, 640, 480, 16), DD_OK);
    setenv("QUORVEL_DISPLAY_REFUSE_DEPTHS", "24,16", 1);
    // A refused-depths list naming 16 refuses 16 even though the layout wants it.
    EXPECT_EQ(ops.set_display_mode(device, 640, 480, 16), DDERR_INVALIDMODE);
    unsetenv("QUORVEL_DISPLAY_REFUSE_DEPTHS");
    unsetenv("QUORVEL_DISPLAY_FORMAT");

    // Shutdown runs in order: mode restored, exclusive use dropped with DDSCL_NORMAL, device
    // released to 0, window destroyed, after which its queue yields nothing.
    EXPECT_EQ(ops.restore_display_mode(device), DD_OK);
    EXPECT_EQ(ops.set_cooperative_level(device, window, DDSCL_NORMAL), DD_OK);
    EXPECT_EQ(ops.release(device), 0u);
    real_window_ops.destroy_window(window);
    EXPECT_FALSE(real_window_ops.peek_message(&message, window));
    // The variables are cleared so later tests in the same process see the default environment.
    unsetenv("SDL_VIDEODRIVER");
    unsetenv("QUORVEL_ALLOW_HEADLESS_VIDEO");
}

}  // namespace
