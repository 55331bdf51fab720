#pragma once
// A scriptable display library: it refuses what the test asks it to refuse
// (loading, the entry point, the device, the exclusive level, chosen depths,
// chains, the pixel format, locks) and writes every call into the shared
// platform call log of fake_window.h.
#include <cstdint>
#include <vector>

#include "platform/display_library.h"

struct FakeDisplay {
    // Script.
    bool refuse_load = false;                   // load_library gives null
    bool refuse_lookup = false;                 // get_proc_address gives null
    bool refuse_device = false;                 // DirectDrawCreate fails
    bool refuse_exclusive = false;              // the exclusive full-screen level fails
    std::vector<uint32_t> refused_depths;       // bits per pixel set_display_mode refuses
    std::vector<uint32_t> refused_back_counts;  // back-buffer counts create_surface refuses
    bool refuse_lone_primary = false;           // a primary without back buffer fails too
    bool refuse_pixel_format = false;           // get_pixel_format fails
    // The reported format: flags, and bit count and masks (0 in all four: the
    // usual layout of the mode's depth, xrgb32, rgb24 or rgb565).
    uint32_t format_flags = DDPF_RGB;
    uint32_t bit_count = 0, red_mask = 0, green_mask = 0, blue_mask = 0;
    int32_t failing_locks = 0;  // this many locks fail, then locks work; -1: all fail
    int32_t pitch_padding = 0;  // bytes after each row of the back buffer
    uint8_t fresh_byte = 0xCD;  // what the back buffer holds before any write

    // Record.
    uint32_t mode_bits = 0;   // depth in force; 0 when none or restored
    uint32_t back_count = 0;  // back buffers of the chain made; 0 for a lone primary
    bool device_alive = false, primary_alive = false, exclusive = false;
    std::vector<uint8_t> back_memory;  // the back buffer, pitch × height bytes
    int32_t pitch = 0;
    int32_t locked = 0;  // locks not yet unlocked
    int32_t flips = 0;
};

// Installs a fresh double as library_ops and returns it. The mode is the one
// display_open asks for; the back buffer is allocated at create_surface.
FakeDisplay& install_fake_display_library();
// Puts the real loader back.
void restore_real_display_library();
