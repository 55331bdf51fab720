// The real module player's refusals, on SDL's sound drivers chosen by the
// environment: no device, a driver that makes no sound, modules it cannot load.
#include "platform/module_player.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "tests/support/tiny_xm.h"

namespace {

// Sets the sound driver environment for one test and clears it afterwards;
// the player is freed whatever the test left open.
class ModulePlayer : public ::testing::Test {
protected:
    void TearDown() override {
        module_player->free();
        for (const char* name : {"SDL_AUDIODRIVER", "ALSA_CONFIG_PATH", "SDL_DISKAUDIOFILE"}) {
            unsetenv(name);
        }
        if (!empty_config.empty()) std::remove(empty_config.c_str());
    }

    // ALSA with an empty configuration knows no device at all: a machine
    // without sound, whatever this one has.
    void no_sound_device() {
        empty_config = std::string(QUORVEL_BINARY_DIR) + "/module_player_no_alsa.conf";
        std::FILE* f = std::fopen(empty_config.c_str(), "w");
        ASSERT_NE(f, nullptr);
        std::fclose(f);
        setenv("SDL_AUDIODRIVER", "alsa", 1);
        setenv("ALSA_CONFIG_PATH", empty_config.c_str(), 1);
    }

    std::string empty_config;
};

}  // namespace

TEST_F(ModulePlayer, ReportsItsVersion) { EXPECT_EQ(module_player->get_version(), 0x30001u); }

TEST_F(ModulePlayer, InitFailsWithoutASoundDevice) {
    no_sound_device();
    EXPECT_EQ(module_player->init(-1, 44100, 16), 0);
    // Nothing was left half open: a free has nothing to release.
    EXPECT_EQ(module_player->free(), 0);
}

TEST_F(ModulePlayer, InitFailsOnAnUnknownDriverOrDevice) {
    setenv("SDL_AUDIODRIVER", "no-such-driver", 1);
    EXPECT_EQ(module_player->init(-1, 44100, 16), 0);
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    EXPECT_EQ(module_player->init(-2, 44100, 16), 0);
    EXPECT_EQ(module_player->init(1000, 44100, 16), 0);
    EXPECT_EQ(module_player->init(-1, 0, 16), 0);
}

TEST_F(ModulePlayer, SilentDriversServeWhenTheEnvironmentAsksForThem) {
    for (const char* driver : {"dummy", "disk"}) {
        setenv("SDL_AUDIODRIVER", driver, 1);
        setenv("SDL_DISKAUDIOFILE", "/dev/null", 1);
        EXPECT_NE(module_player->init(-1, 44100, 16), 0) << driver;
        // A second init while open is refused; free makes way for the next.
        EXPECT_EQ(module_player->init(-1, 44100, 16), 0) << driver;
        EXPECT_NE(module_player->free(), 0) << driver;
    }
}

TEST_F(ModulePlayer, ASilentDriverTheEnvironmentDidNotAskForIsNoSoundDevice) {
    // SDL picks the dummy driver here without SDL_AUDIODRIVER naming it, as it
    // might as a fallback: that is no sound device.
    SDL_SetHint(SDL_HINT_AUDIODRIVER, "dummy");
    EXPECT_EQ(module_player->init(-1, 44100, 16), 0);
    setenv("SDL_AUDIODRIVER", "disk,dummy", 1);
    EXPECT_NE(module_player->init(-1, 44100, 16), 0);
    SDL_SetHint(SDL_HINT_AUDIODRIVER, nullptr);
}

TEST_F(ModulePlayer, LoadRefusesWhatIsNoModule) {
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    const std::vector<uint8_t> module = build_tiny_xm();
    const std::vector<uint8_t> garbage(4096, 0x5A);
    const auto size = static_cast<uint32_t>(module.size());
    // Before init there is no device to play on.
    EXPECT_EQ(module_player->music_load(1, module.data(), 0, size, 0x2206), 0);
    ASSERT_NE(module_player->init(-1, 44100, 16), 0);
    struct Case {
        const char* what;
        int32_t from_memory;
        const void* data;
        uint32_t length;
    };
    const Case cases[] = {
        {"no bytes", 1, nullptr, 0},
        {"no pointer", 1, nullptr, size},
        {"zero length", 1, module.data(), 0},
        {"not a module", 1, garbage.data(), static_cast<uint32_t>(garbage.size())},
        {"only the header's first bytes", 1, module.data(), 40},
        {"a file name instead of memory", 0, module.data(), size},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(module_player->music_load(c.from_memory, c.data, 0, c.length, 0x2206), 0)
            << c.what;
        // Nothing loaded: nothing to play, no position.
        EXPECT_EQ(module_player->music_play(), 0) << c.what;
        EXPECT_EQ(module_player->music_get_position(), 0xFFFFFFFFu) << c.what;
    }
    EXPECT_NE(module_player->music_load(1, module.data(), 0, size, 0x2206), 0);
    // Loaded but not yet playing: order 0, row 0.
    EXPECT_EQ(module_player->music_get_position(), 0u);
}

TEST_F(ModulePlayer, LoadReadsFromTheOffsetOn) {
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    const std::vector<uint8_t> module = build_tiny_xm();
    // 16 bytes of padding, then the module. Built by resize and copy: g++ 12
    // warns falsely about vector::insert here in sanitizer builds.
    std::vector<uint8_t> padded(16 + module.size(), 0xEE);
    std::copy(module.begin(), module.end(), padded.begin() + 16);
    ASSERT_NE(module_player->init(-1, 44100, 16), 0);
    EXPECT_EQ(
        module_player->music_load(1, padded.data(), 0, static_cast<uint32_t>(padded.size()), 0), 0);
    EXPECT_NE(
        module_player->music_load(1, padded.data(), 16, static_cast<uint32_t>(module.size()), 0),
        0);
}

TEST_F(ModulePlayer, FreeWithoutInitHasNothingToRelease) { EXPECT_EQ(module_player->free(), 0); }
