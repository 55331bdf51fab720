/*
 * Stands in for the module player. Each entry of fake_ops appends a FakeModulePlayerCall to
 * fake.calls, then answers from the script held in the same FakeModulePlayer.
 * install_fake_module_player resets that object and points module_player at the table, so it must
 * run before the code under test asks the player anything.
 */
#include "platform/fakes/fake_module_player.h"

namespace {

FakeModulePlayer fake;

void record(FakeModulePlayerCall call) { fake.calls.push_back(call); }

uint32_t fake_get_version() {
    record({FakeModulePlayerCall::GetVersion, 0, 0, nullptr, 0, 0, 0});
    return fake.version;
}

int32_t fake_init(int32_t device, uint32_t frequency, uint32_t flags) {
    record({FakeModulePlayerCall::Init, device, frequency, nullptr, 0, 0, flags});
    return fake.init_result;
}

int32_t fake_music_load(int32_t from_memory, const void* file, uint32_t offset, uint32_t length,
                        uint32_t flags) {
    record({FakeModulePlayerCall::MusicLoad, from_memory, 0, file, offset, length, flags});
    // Like the real player, no bytes are no module.
    if (!file || length == 0) return 0;
    return fake.load_result;
}

int32_t fake_music_play() {
    record({FakeModulePlayerCall::MusicPlay, 0, 0, nullptr, 0, 0, 0});
    return 1;
}

uint32_t fake_music_get_position() {
    record({FakeModulePlayerCall::MusicGetPosition, 0, 0, nullptr, 0, 0, 0});
    if (fake.positions.empty()) return 0;
    // Scripted positions {5, 7} answer 5, then 7 on every later call: the counter keeps rising and
    // the index is clamped to the last entry.
    size_t i = fake.positions_answered++;
    if (i >= fake.positions.size()) i = fake.positions.size() - 1;
    return fake.positions[i];
}

int32_t fake_free() {
    record({FakeModulePlayerCall::Free, 0, 0, nullptr, 0, 0, 0});
    return 1;
}

const ModulePlayerOps fake_ops = {fake_get_version,        fake_init,
                                  fake_music_load,         fake_music_play,
                                  fake_music_get_position, fake_free};

}  // namespace

FakeModulePlayer& install_fake_module_player() {
    // Replacing the whole object also clears the call record and the position counter.
    fake = FakeModulePlayer{};
    module_player = &fake_ops;
    return fake;
}

void restore_real_module_player() { module_player = &real_module_player; }
