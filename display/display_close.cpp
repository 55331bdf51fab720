// Giving the display back, from any state display_open may have left: a full
// open, one that stopped at any step, or none at all. Every result is ignored.
#include "display/display_state.h"

void display_close() {
    if (primary_surface != nullptr) {
        // Takes the whole chain, back buffer included.
        primary_surface->ops->release(primary_surface);
        primary_surface = nullptr;
    }
    if (ddraw_device != nullptr) {
        ddraw_device->ops->restore_display_mode(ddraw_device);
        ddraw_device->ops->set_cooperative_level(ddraw_device, main_window, DDSCL_NORMAL);
        ddraw_device->ops->release(ddraw_device);
        ddraw_device = nullptr;
    }
    // Always, also with no window: null does nothing. The handle goes with
    // its window, so nothing can reach a destroyed window through it.
    window_ops->destroy_window(main_window);
    main_window = nullptr;
    if (ddraw_library != nullptr) {
        library_ops->free_library(ddraw_library);
        ddraw_library = nullptr;
    }
    // On at every close, whatever happened before.
    window_ops->set_screen_saver_active(true);
}
