// A page plays through SDL's WebAudio driver; the audio context's own delay
// is read by the page (platform/web/audio_output_delay.cpp).
#include "platform/sound_output.h"

const SoundOutputOps* system_sound_output() { return nullptr; }
