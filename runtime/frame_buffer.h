#pragma once
#include "raster/pixel.h"

// The one frame: drawn by the scene handlers on the main thread while
// frame_ready is 0, read by the presenter while it is 1.
extern FrameBuffer frame_buffer;
