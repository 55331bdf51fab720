#pragma once
// The page's own sound output, an AudioWorklet (sound_output_web.cpp): what
// the page's loop and hooks ask of it.

// Tops the worklet's queue up through the player's fill: the loop calls it at
// every pump, the worklet's reports in between.
void web_sound_output_pump();
// True while the worklet plays (false: SDL's script processor does, or nothing).
bool web_sound_output_playing();
// True while the worklet plays but its clock has not spoken since the audio
// context last began to run (a tab in the background holds the context): the
// sound stands still, and so should the show's position.
bool web_sound_output_held();
