#pragma once
// A module player the test scripts: the version it reports, whether init and
// load succeed, and the position words it answers in turn. Every call is
// recorded with its arguments.
#include <cstdint>
#include <vector>

#include "platform/module_player.h"

struct FakeModulePlayerCall {
    enum Kind { GetVersion, Init, MusicLoad, MusicPlay, MusicGetPosition, Free } kind;
    int32_t device_or_source;  // init: device; load: the from-memory switch
    uint32_t frequency;        // init only
    const void* data;          // load only
    uint32_t offset;           // load only
    uint32_t length;           // load only
    uint32_t flags;            // init and load
};

struct FakeModulePlayer {
    uint32_t version = MODULE_PLAYER_VERSION;
    int32_t init_result = 1;
    int32_t load_result = 1;  // a load of no bytes fails whatever this says
    // Answered in turn by music_get_position; the last one repeats, and with
    // none scripted the answer is 0.
    std::vector<uint32_t> positions;
    size_t positions_answered = 0;
    std::vector<FakeModulePlayerCall> calls;
};

// Installs a fresh fake as module_player and returns it.
FakeModulePlayer& install_fake_module_player();
// Puts the real player back.
void restore_real_module_player();
