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

// Puts the four scene state variables back to their program-start values (all
// 0), for a run of the show that starts over in the same process.
void reset_scene_state();

// The sphere's offset in whole pixels for this frame of a beat shake.
struct ShakeOffset {
    int32_t dx;
    int32_t dy;
};
// Starts a shake on beat rows (4, 12, ..., 60) once per row, counts the
// current one down, and returns the offset of this frame.
ShakeOffset beat_shake(int32_t row);

// The per-frame spin and wobble of the sphere, after it is drawn.
void advance_sphere_motion();
// The eye's x eased down toward 8.3 (the sphere moves in), or away toward
// 12.3 (the sphere moves off to the left).
void ease_eye_in();
void ease_eye_out();
