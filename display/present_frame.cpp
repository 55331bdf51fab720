// Showing one frame: convert it row by row into the back buffer, then flip.
// Runs on the timer thread, never two at once.
#include "display/display_state.h"
#include "display/present.h"
#include "platform/process.h"

int present_frame(const Pixel* frame) {
    // Not the active application: the frame is dropped and counted as taken.
    if (app_active.load(std::memory_order_relaxed) == 0) {
        sleep_ms(1);
        return 1;
    }
    // Brings back a chain the display lost while the show was switched away.
    primary_surface->ops->restore(primary_surface);

    SurfaceDescription description{};
    description.size = sizeof description;
    if (back_buffer->ops->lock(back_buffer, nullptr, &description, DDLOCK_WAIT, nullptr) < 0) {
        return 0;
    }
    const int32_t pitch = description.pitch;
    uint8_t* const top_row = static_cast<uint8_t*>(description.surface);
    for (int32_t row = 0; row < display_height; ++row) {
        active_converter(frame + static_cast<ptrdiff_t>(row) * display_width,
                         top_row + static_cast<ptrdiff_t>(row) * pitch, display_width);
    }
    back_buffer->ops->unlock(back_buffer, top_row);
    primary_surface->ops->flip(primary_surface, nullptr, DDFLIP_WAIT);
    sleep_ms(0);  // hand the rest of the slice to the other threads
    return 1;
}
