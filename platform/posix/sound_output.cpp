// Linux and the other POSIX targets play through SDL's drivers: the sound
// server's timing is read through them (platform/pulse/).
#include "platform/sound_output.h"

const SoundOutputOps* system_sound_output() { return nullptr; }
