#pragma once
#include "raster/pixel.h"

// Converts the frame into the display's back buffer and flips. 1 when shown or
// skipped while inactive, 0 when the back buffer could not be locked.
int present_frame(const Pixel* frame);
