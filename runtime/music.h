#pragma once
// The soundtrack, and the position that clocks the show.
#include <cstdint>

// 0 when the module is loaded and ready to play, -1 on any failure.
int32_t music_open(const char* resource_name);
void music_play();
// The position that will be heard when a frame drawn now is on the screen
// (presentation_lead_ms from now): order and row, each 0..65535.
uint32_t music_order();
uint32_t music_row();
void music_close();
