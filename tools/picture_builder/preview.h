#pragma once
// Preview images for people: the picture as the intro colours it, and the
// name strip added at weight 127 over a cloud-band blue-grey.
#include <cstdint>

// Writes <directory>/picture_preview.png and <directory>/logo_preview.png;
// false (with a message) when a file cannot be written.
bool write_previews(const uint8_t* grey, const char* directory);
