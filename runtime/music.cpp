// The music binding: a thin layer over the module player. Besides the sound,
// the player's position is the show's clock.
#include "runtime/music.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "platform/display_latency.h"
#include "platform/module_player.h"
#include "platform/resources.h"
#include "runtime/presentation.h"

namespace {
constexpr uint32_t init_flags = 16;
constexpr uint32_t load_flags = 0x2206;
}  // namespace

int32_t music_open(const char* resource_name) {
    if (module_player->get_version() != MODULE_PLAYER_VERSION) return -1;
    if (module_player->init(MODULE_PLAYER_DEFAULT_DEVICE, 44100, init_flags) == 0) return -1;
    // The player is handed the embedded bytes themselves, which stay valid for
    // the whole run; no copy is made. A missing resource gives a null pointer
    // and a zero length, which the load refuses. Its length is passed along so
    // that the player never reads past the resource's end.
    const ResourceBytes module = find_resource(resource_name, "RAW");
    const uint32_t length = module.size <= 0xFFFFFFFFu ? static_cast<uint32_t>(module.size) : 0;
    const int32_t loaded =
        module_player->music_load(MODULE_PLAYER_FROM_MEMORY, module.data, 0, length, load_flags);
    return loaded != 0 ? 0 : -1;
}

// The position clocks the pictures, which reach the screen a while after they
// are drawn: the player is asked for the position heard by then. The player
// mixes as far ahead as the lead is when the song starts, so it starts with
// the most the lead can become; then the lead follows the display.
void music_play() {
    module_player_set_position_lead_ms(presentation_lead_most_ms());
    module_player->music_play();
    module_player_set_position_lead_ms(presentation_lead_ms());
}

// Order and row come from two separate queries, as the timeline reads them.
uint32_t music_order() {
    module_player_set_position_lead_ms(presentation_lead_ms());
    return module_player->music_get_position() & 0xFFFFu;
}

uint32_t music_row() { return module_player->music_get_position() >> 16; }

// QUORVEL_AUDIO_REPORT=1: besides the player's line on the sound, one on the
// picture's side of the lead, as it stood at the end.
void music_close() {
    module_player->free();
    const char* report = std::getenv("QUORVEL_AUDIO_REPORT");
    if (report && std::strcmp(report, "1") == 0) {
        std::fprintf(stderr,
                     "picture lead %u ms: half a tick, %.1f ms from reading the clock to the "
                     "flip, %.1f ms from the flip to the light\n",
                     presentation_lead_ms(),
                     static_cast<double>(presentation_read_to_flip_ns()) * 1e-6,
                     static_cast<double>(display_latency_ns()) * 1e-6);
    }
}
