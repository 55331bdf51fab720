#pragma once
// The soundtrack rendered offline from the embedded module, as a WAV file.
#include <cstdint>
#include <string>

// Writes frames first_frame .. first_frame + frame_count - 1 of the show's
// sound (2,205 stereo samples a frame, 44,100 Hz, 16-bit) to path through a
// temporary name. Silence pads whatever the module does not fill. Prints the
// reason and returns false on failure.
bool write_soundtrack(const std::string& path, int32_t first_frame, int32_t frame_count);

// The same, to a name used as is (for a file that is itself temporary).
bool write_soundtrack_file(const std::string& path, int32_t first_frame, int32_t frame_count);
