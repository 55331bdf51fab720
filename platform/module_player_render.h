#pragma once
// How the player turns a module into sound, shared with everything that must
// sound the same: the live player, the capture program's soundtrack and the
// tests that compare the two.
#include <cstddef>
#include <cstdint>
#include <vector>

struct openmpt_module;

constexpr int32_t module_player_frame_rate = 44100;

// A libopenmpt module from memory with the player's render settings, set to
// play the song once; nullptr when the bytes are no module. The bytes must
// outlive the module.
openmpt_module* module_player_create(const void* data, size_t size);

// The position word of the module now: order low, row high.
uint32_t module_player_position_word(openmpt_module* module);

// The whole song from the given order on, sample for sample as the player
// plays it (read in the player's chunks): stereo 16-bit frames at
// module_player_frame_rate, interleaved. False when the bytes are no module.
bool module_player_render_song(const void* data, size_t size, int32_t start_order,
                               std::vector<int16_t>* frames);
