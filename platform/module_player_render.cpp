#include "platform/module_player_render.h"

#include <libopenmpt/libopenmpt.h>

#include "platform/audio_position.h"

// Render settings, chosen to come close to how FastTracker 2 itself plays an
// extended module:
// - linear interpolation (filter length 2): FT2's mixer interpolates
//   linearly; the longer sinc filters would sound smoother than FT2 ever did;
// - the library's default volume ramping (-1): FT2 ramps volume changes too
//   rather than stepping them, and no ramping at all clicks on every note;
// - full stereo separation (100 %): FT2 pans over the whole field;
// - no dither: FT2 added no noise, and without it the output is the same
//   bytes on every run and every machine, live or offline;
// - the song plays once and stops dead at its end (no fade, no repeat), so
//   the sound ends exactly where the last row does.
openmpt_module* module_player_create(const void* data, size_t size) {
    if (!data || size == 0) return nullptr;
    const openmpt_module_initial_ctl controls[] = {
        {"play.at_end", "stop"},
        {"dither", "0"},
        {"seek.sync_samples", "1"},
        {nullptr, nullptr},
    };
    int error = 0;
    openmpt_module* module = openmpt_module_create_from_memory2(data, size, openmpt_log_func_silent,
                                                                nullptr, openmpt_error_func_store,
                                                                nullptr, &error, nullptr, controls);
    if (!module) return nullptr;
    openmpt_module_set_repeat_count(module, 0);
    openmpt_module_set_render_param(module, OPENMPT_MODULE_RENDER_INTERPOLATIONFILTER_LENGTH, 2);
    openmpt_module_set_render_param(module, OPENMPT_MODULE_RENDER_VOLUMERAMPING_STRENGTH, -1);
    openmpt_module_set_render_param(module, OPENMPT_MODULE_RENDER_STEREOSEPARATION_PERCENT, 100);
    openmpt_module_set_render_param(module, OPENMPT_MODULE_RENDER_MASTERGAIN_MILLIBEL, 0);
    return module;
}

uint32_t module_player_position_word(openmpt_module* module) {
    const auto order = static_cast<uint32_t>(openmpt_module_get_current_order(module));
    const auto row = static_cast<uint32_t>(openmpt_module_get_current_row(module));
    return (order & 0xFFFFu) | (row << 16);
}

bool module_player_render_song(const void* data, size_t size, int32_t start_order,
                               std::vector<int16_t>* frames) {
    openmpt_module* module = module_player_create(data, size);
    if (!module) return false;
    if (start_order > 0) openmpt_module_set_position_order_row(module, start_order, 0);
    frames->clear();
    // In the player's chunks: libopenmpt's last bit depends on where reads
    // begin and end, and this must be the player's sound exactly.
    int16_t block[2 * audio_chunk_frames];
    for (;;) {
        const size_t got = openmpt_module_read_interleaved_stereo(module, module_player_frame_rate,
                                                                  audio_chunk_frames, block);
        frames->insert(frames->end(), block, block + 2 * got);
        if (got < audio_chunk_frames) break;
    }
    openmpt_module_destroy(module);
    return true;
}
