/*
 * The single frame shared by drawing and presenting, on a 64-byte boundary.
 */
#include "runtime/frame_buffer.h"

alignas(64) FrameBuffer frame_buffer;
