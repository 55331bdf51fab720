#pragma once
// The page's hooks into the show (page_hooks.cpp).
#include <cstdint>

// One turn of the main loop: the position it read, and whether it drew.
struct WebTurn {
    uint16_t order;
    uint16_t row;
    uint32_t draws;
};

// The loop: the frame drawn last has just gone up (web_loop.cpp).
void web_note_presented();
