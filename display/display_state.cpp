/*
 * Defines the display globals, all null or zero at start, which display_close takes as nothing to
 * give back.
 */
#include "display/display_state.h"

WindowHandle main_window = nullptr;
int32_t display_width = 0;
int32_t display_height = 0;
PixelConverter active_converter = nullptr;
std::atomic<uint32_t> app_active{0};

LibraryHandle ddraw_library = nullptr;
DisplayDevice* ddraw_device = nullptr;
DisplaySurface* primary_surface = nullptr;
DisplaySurface* back_buffer = nullptr;
WindowClass window_class = {};
