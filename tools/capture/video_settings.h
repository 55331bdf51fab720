#pragma once
// What the capture program asks ffmpeg for. A video is made in two runs: the
// picture, fed as raw frames through a pipe, and then the soundtrack muxed in
// beside it with the picture copied as it is.
#include <cstdint>
#include <string>
#include <vector>

#include "tools/capture/sharp_scale.h"

struct VideoSettings {
    ScaledSize size;  // of the frames fed to ffmpeg (already scaled)
    int32_t rate;     // output frames a second: 20, 30, 50 or 60
    bool lossless;    // FFV1 RGB + FLAC in Matroska instead of H.264 + AAC
};

// The upload video: H.264 High profile in yuv420p, BT.709, constant quality.
// The rate factor stays low because every scaled show pixel is a sharp-edged
// block that coarser quantisation rings around (at 20 the tops of the letters
// ring visibly), and deblocking is turned down so those edges are not
// smoothed. "veryfast" at 16 looks better than "medium" at 20 for half the
// time, and keeps a 1080p 60 fps capture shorter than the show on two cores.
constexpr const char* upload_preset = "veryfast";
constexpr int32_t upload_crf = 16;
constexpr const char* upload_deblock = "-1:-1";
constexpr const char* upload_audio_bitrate = "256k";
constexpr const char* video_title = "Quorvel 2002 invitation";
constexpr const char* video_year = "2002";

// The picture run: raw bgr0 frames at 20 a second on standard input, each
// distinct show frame once; ffmpeg repeats them to the output rate after the
// colour conversion, so a repeat costs the encoder a reference, not a frame.
std::vector<std::string> picture_arguments(const VideoSettings& settings,
                                           const std::string& output);

// The mux run: the picture copied, the WAV soundtrack encoded, the title and
// year written.
std::vector<std::string> mux_arguments(const VideoSettings& settings, const std::string& picture,
                                       const std::string& sound, const std::string& output);
