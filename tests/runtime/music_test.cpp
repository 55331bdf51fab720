#include "runtime/music.h"

#include <gtest/gtest.h>

#include "platform/fakes/fake_module_player.h"
#include "platform/resources.h"

namespace {

using Call = FakeModulePlayerCall;

// The player is a fake; the resource table is the test's own, holding a
// stand-in "#103" (the fake never looks inside it).
class Music : public ::testing::Test {
protected:
    void SetUp() override {
        saved = installed_resource_table();
        install_resource_table(table, 1);
        fake = &install_fake_module_player();
    }
    void TearDown() override {
        restore_real_module_player();
        install_resource_table(saved.table, saved.count);
    }

    std::vector<Call::Kind> kinds() const {
        std::vector<Call::Kind> out;
        for (const Call& c : fake->calls) out.push_back(c.kind);
        return out;
    }

    FakeModulePlayer* fake = nullptr;
    ResourceTable saved{};
    static constexpr uint8_t module_bytes[] = {'E', 'x', 't', 'e', 'n', 'd', 'e', 'd'};
    const EmbeddedResource table[1] = {{"#103", "RAW", module_bytes, sizeof module_bytes}};
};

// A resource name that no table holds.
constexpr const char* absent_resource = "#999";

}  // namespace

TEST_F(Music, OpensWithVersionThenInitThenLoadOfTheEmbeddedBytes) {
    ASSERT_EQ(music_open("#103"), 0);
    ASSERT_EQ(kinds(), (std::vector<Call::Kind>{Call::GetVersion, Call::Init, Call::MusicLoad}));
    const Call& init = fake->calls[1];
    EXPECT_EQ(init.device_or_source, -1);
    EXPECT_EQ(init.frequency, 44100u);
    EXPECT_EQ(init.flags, 16u);
    const Call& load = fake->calls[2];
    EXPECT_EQ(load.device_or_source, 1);
    // The resource itself, not a copy of it.
    EXPECT_EQ(load.data, module_bytes);
    EXPECT_EQ(load.offset, 0u);
    EXPECT_EQ(load.length, sizeof module_bytes);
    EXPECT_EQ(load.flags, 0x2206u);
}

TEST_F(Music, RefusesEveryVersionButTheOneBeforeInit) {
    for (const uint32_t version : {0x30000u, 0x30002u, 0u, 0x20001u, 0x40001u, 0xFFFFFFFFu}) {
        fake = &install_fake_module_player();
        fake->version = version;
        EXPECT_EQ(music_open("#103"), -1) << std::hex << version;
        EXPECT_EQ(kinds(), (std::vector<Call::Kind>{Call::GetVersion})) << std::hex << version;
    }
}

TEST_F(Music, InitFailureGivesMinusOneWithNoFurtherCall) {
    fake->init_result = 0;
    EXPECT_EQ(music_open("#103"), -1);
    // Neither the load nor a clean-up free follows.
    EXPECT_EQ(kinds(), (std::vector<Call::Kind>{Call::GetVersion, Call::Init}));
}

TEST_F(Music, LoadFailureGivesMinusOneWithNoFurtherCall) {
    fake->load_result = 0;
    EXPECT_EQ(music_open("#103"), -1);
    EXPECT_EQ(kinds(), (std::vector<Call::Kind>{Call::GetVersion, Call::Init, Call::MusicLoad}));
    EXPECT_EQ(fake->calls[2].data, module_bytes);
}

TEST_F(Music, MissingResourceReachesTheLoadAsNoBytesAndGivesMinusOne) {
    EXPECT_EQ(music_open(absent_resource), -1);
    ASSERT_EQ(kinds(), (std::vector<Call::Kind>{Call::GetVersion, Call::Init, Call::MusicLoad}));
    EXPECT_EQ(fake->calls[2].data, nullptr);
    EXPECT_EQ(fake->calls[2].length, 0u);
}

TEST_F(Music, SplitsThePositionWordIntoOrderLowAndRowHigh) {
    struct Case {
        uint32_t word;
        uint32_t order, row;
    };
    const Case cases[] = {
        {(32u << 16) | 5u, 5, 32},   {(63u << 16) | 23u, 23, 63},
        {0xFFFFFFFFu, 65535, 65535}, {0u, 0, 0},
        {0x8000u, 0x8000, 0},      // the order half is not sign-extended
        {0x80000000u, 0, 0x8000},  // nor the row half
    };
    for (const Case& c : cases) {
        fake->positions = {c.word};
        fake->positions_answered = 0;
        EXPECT_EQ(music_order(), c.order) << std::hex << c.word;
        EXPECT_EQ(music_row(), c.row) << std::hex << c.word;
    }
}

TEST_F(Music, OrderAndRowAreTwoSeparateQueries) {
    // The row moves on between the two queries at an order boundary: the pair
    // read is order 5 with row 0 of order 6, never ahead of the true position.
    fake->positions = {(63u << 16) | 5u, (0u << 16) | 6u};
    EXPECT_EQ(music_order(), 5u);
    EXPECT_EQ(music_row(), 0u);
    EXPECT_EQ(kinds(), (std::vector<Call::Kind>{Call::MusicGetPosition, Call::MusicGetPosition}));
}

TEST_F(Music, PlayAndCloseReachThePlayer) {
    music_play();
    music_close();
    EXPECT_EQ(kinds(), (std::vector<Call::Kind>{Call::MusicPlay, Call::Free}));
}
