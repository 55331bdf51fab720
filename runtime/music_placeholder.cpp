// PLACEHOLDER until the module player lands: there is no music to open.
#include "runtime/music.h"

int32_t music_open(const char*) { return -1; }
void music_play() {}
uint32_t music_order() { return 0; }
uint32_t music_row() { return 0; }
void music_close() {}
