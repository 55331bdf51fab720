#pragma once
// The capture program's command line.
#include <cstdint>
#include <string>

#include "tools/capture/sharp_scale.h"

struct CaptureOptions {
    bool hashes = false;
    std::string png_dir;
    std::string wav;
    std::string video;
    int32_t first = 0;
    int32_t last = INT32_MAX;
    ScaledSize size{640, 480};  // of PNG frames and video; hashes are always of the 640x480 frame
    int32_t rate = 20;          // video frames a second
    bool lossless = false;
};

enum class ParseResult { run, help, bad };

extern const char capture_usage[];

// Reads the arguments into options. On a bad one prints why on standard error
// (the caller prints the usage).
ParseResult parse_capture_options(int argc, char** argv, CaptureOptions& options);

// "1080p", "2160p" or "WxH" with both 16 to 8192.
bool parse_size(const std::string& text, ScaledSize& size);
