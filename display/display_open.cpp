// Opening the display: the window, the device in exclusive full-screen mode at
// the deepest of 32, 24 or 16 bits, a flipping chain and the converter for its
// pixel format. A failing step returns 0 at once and leaves what was made so
// far for display_close to give back.
#include "display/display_state.h"
#include "platform/display_library.h"

namespace {

constexpr uint32_t popup_style = 0x80080000;  // a bare pop-up with a system menu

// The three chains, best first: three surfaces, two, and a lone primary.
SurfaceDescription chain_description(uint32_t attempt) {
    SurfaceDescription description{};
    description.size = sizeof description;
    if (attempt < 2) {
        description.flags = DDSD_CAPS | DDSD_BACKBUFFERCOUNT;
        description.back_buffer_count = attempt == 0 ? 2 : 1;
        description.caps.caps =
            DDSCAPS_PRIMARYSURFACE | DDSCAPS_FLIP | DDSCAPS_COMPLEX | DDSCAPS_VIDEOMEMORY;
    } else {
        description.flags = DDSD_CAPS;
        description.caps.caps = DDSCAPS_PRIMARYSURFACE | DDSCAPS_VIDEOMEMORY;
    }
    return description;
}

}  // namespace

int display_open(const char* title, int32_t width, int32_t height) {
    display_width = width;
    display_height = height;

    ddraw_library = library_ops->load_library("ddraw.dll");
    if (ddraw_library == nullptr) return 0;
    const auto direct_draw_create = reinterpret_cast<DirectDrawCreateProc>(
        library_ops->get_proc_address(ddraw_library, "DirectDrawCreate"));
    if (direct_draw_create == nullptr) return 0;
    if (direct_draw_create(nullptr, &ddraw_device, nullptr) < 0) return 0;

    // The class has no icon: none is looked up under a name, and the show
    // needs none on a full-screen window. Registration is not checked; a
    // class left from an earlier open in the same process serves as well.
    window_class = WindowClass{0, window_proc, nullptr, title};
    window_ops->register_class(&window_class);
    main_window = window_ops->create_window(title, title, popup_style);

    // A window that could not be made fails here.
    if (ddraw_device->ops->set_cooperative_level(ddraw_device, main_window,
                                                 DDSCL_EXCLUSIVE | DDSCL_FULLSCREEN) < 0) {
        return 0;
    }

    const uint32_t mode_width = static_cast<uint32_t>(width);
    const uint32_t mode_height = static_cast<uint32_t>(height);
    if (ddraw_device->ops->set_display_mode(ddraw_device, mode_width, mode_height, 32) < 0 &&
        ddraw_device->ops->set_display_mode(ddraw_device, mode_width, mode_height, 24) < 0 &&
        ddraw_device->ops->set_display_mode(ddraw_device, mode_width, mode_height, 16) < 0) {
        return 0;
    }

    bool made = false;
    for (uint32_t attempt = 0; attempt < 3 && !made; ++attempt) {
        const SurfaceDescription description = chain_description(attempt);
        made = ddraw_device->ops->create_surface(ddraw_device, &description, &primary_surface,
                                                 nullptr) >= 0;
    }
    if (!made) return 0;

    // A lone primary surface has no back buffer: only a real chain opens.
    const SurfaceCaps back_caps{DDSCAPS_BACKBUFFER};
    if (primary_surface->ops->get_attached_surface(primary_surface, &back_caps, &back_buffer) < 0) {
        return 0;
    }

    DisplayPixelFormat format{};
    format.size = sizeof format;
    if (primary_surface->ops->get_pixel_format(primary_surface, &format) < 0) return 0;
    if ((format.flags & DDPF_RGB) == 0) return 0;
    active_converter = select_converter(format.rgb_bit_count, format.red_mask, format.green_mask,
                                        format.blue_mask);
    if (active_converter == nullptr) return 0;

    window_ops->set_screen_saver_active(false);
    return 1;
}
