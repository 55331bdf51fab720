#pragma once
// The seven scene handlers and their shared state.
#include <cstdint>

extern int32_t scene_counter;
extern int32_t shake_level;
extern int32_t picture_weight;
extern int32_t beat_row;

void scene_picture(int32_t event_index, int32_t flags, int32_t order, int32_t row);
void scene_clouds(int32_t event_index, int32_t flags, int32_t order, int32_t row);
void scene_sphere_intro(int32_t event_index, int32_t flags, int32_t order, int32_t row);
void scene_page(int32_t event_index, int32_t flags, int32_t order, int32_t row);
void scene_sphere_logo(int32_t event_index, int32_t flags, int32_t order, int32_t row);
void scene_logo_fade(int32_t event_index, int32_t flags, int32_t order, int32_t row);
void scene_end(int32_t event_index, int32_t flags, int32_t order, int32_t row);
