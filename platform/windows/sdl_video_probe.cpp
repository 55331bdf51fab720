// SDL's windows video driver starts in the process itself; nothing to probe.
#include "platform/sdl/display_sdl.h"

bool sdl_video_start_survives() { return true; }
