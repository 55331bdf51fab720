#pragma once
// The display objects that display_open makes and display_close gives back;
// present_frame works with the surfaces. Null until display_open runs.
#include "display/display.h"
#include "platform/display_library.h"

extern LibraryHandle ddraw_library;
extern DisplayDevice* ddraw_device;
extern DisplaySurface* primary_surface;
// Belongs to the flipping chain: goes with primary_surface, never released alone.
extern DisplaySurface* back_buffer;
// Registered once and never unregistered, so it stays valid for the whole run.
extern WindowClass window_class;
