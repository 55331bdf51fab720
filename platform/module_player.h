#pragma once
// The module player: plays a tracker module from memory on the sound device
// and tells which order and row is being heard. The real one decodes and
// mixes with libopenmpt and plays through SDL2's audio; tests use a double.
#include <cstddef>
#include <cstdint>

// The one version of the player interface the intro accepts.
constexpr uint32_t MODULE_PLAYER_VERSION = 0x30001;
// The default output device for init.
constexpr int32_t MODULE_PLAYER_DEFAULT_DEVICE = -1;
// load: the module is in memory (not a file name).
constexpr int32_t MODULE_PLAYER_FROM_MEMORY = 1;

struct ModulePlayerOps {
    uint32_t (*get_version)();
    // Opens the output device (-1 = the default) at the frequency in Hz,
    // stereo 16-bit, silent until play. Non-zero = success. The flags carry
    // no meaning for this player.
    int32_t (*init)(int32_t device, uint32_t frequency, uint32_t flags);
    // Loads a module from memory (from_memory 1): length bytes at file +
    // offset, which must stay valid until free; the player keeps no copy of
    // its own beyond what decoding needs. Non-zero = success. The flags carry
    // no meaning for this player: the render settings are fixed.
    int32_t (*music_load)(int32_t from_memory, const void* file, uint32_t offset, uint32_t length,
                          uint32_t flags);
    // Starts the loaded module at order 0, row 0. Non-zero = success.
    int32_t (*music_play)();
    // The position being heard, or heard the lead later (see
    // module_player_set_position_lead_ms): order in the low 16 bits, row in
    // the high 16; all bits set when no module is loaded. After the song's end
    // it stays on the last row.
    uint32_t (*music_get_position)();
    // Stops the sound, releases the module and the device. Non-zero = success.
    int32_t (*free)();
};

extern const ModulePlayerOps real_module_player;
// The table in use; tests point it at a double and put it back afterwards.
extern const ModulePlayerOps* module_player;

// The real player's position runs this many milliseconds ahead of the sound
// being heard: a caller that shows what it draws some time after asking
// wants the position that will be heard then. Taken into account from the
// next music_play on (the audio thread mixes that far ahead). The player
// mixes at most about 280 ms ahead, so a longer lead stops there. 0, the
// default, is the position heard now.
void module_player_set_position_lead_ms(uint32_t lead_ms);
