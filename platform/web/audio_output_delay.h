#pragma once
// How long the page's audio context holds the sound between its graph and
// the speaker (audio_output_delay.cpp).
#include <cstdint>

// The median of the latest readings of the audio context's output delay, in
// milliseconds; 0 until the context runs.
uint32_t web_audio_output_delay_ms();
