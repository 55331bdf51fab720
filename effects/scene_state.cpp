/*
 * Defines the scene handlers' four shared frame-to-frame values, all starting at zero.
 */
#include "effects/scenes.h"

int32_t scene_counter = 0;
int32_t shake_level = 0;
int32_t picture_weight = 0;
int32_t beat_row = 0;

void reset_scene_state() {
    scene_counter = 0;
    shake_level = 0;
    picture_weight = 0;
    beat_row = 0;
}
