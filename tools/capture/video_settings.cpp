/*
 * Builds ffmpeg argument lists for the two steps of writing a video. picture_arguments encodes raw
 * frames read from standard input at 20 a second into a file with pictures only. mux_arguments
 * combines that file with a sound file, copying the video stream and encoding the audio.
 * settings.lossless chooses FFV1 with FLAC in Matroska, or H.264 with AAC. Any rate other than 20
 * adds a filter that repeats frames.
 */
#include "tools/capture/video_settings.h"

namespace {

std::string repeat_filter(int32_t rate) {
    // Rounding the show frames' start times up onto the output clock makes
    // output frame j show the last show frame started at or before j / rate.
    return "fps=" + std::to_string(rate) + ":round=up";
}

}  // namespace

std::vector<std::string> picture_arguments(const VideoSettings& settings,
                                           const std::string& output) {
    const std::string size =
        std::to_string(settings.size.width) + "x" + std::to_string(settings.size.height);
    // -an leaves sound to the mux step; -y lets ffmpeg overwrite the output file.
    std::vector<std::string> a = {
        "-hide_banner", "-loglevel",   "error", "-y",         "-f", "rawvideo", "-pixel_format",
        "bgr0",         "-video_size", size,    "-framerate", "20", "-i",       "pipe:0",
        "-an"};
    std::string filters;
    if (settings.lossless) {
        // FFV1 takes bgr0 as it is: the pixels survive bit for bit.
        if (settings.rate != 20) filters = repeat_filter(settings.rate);
        if (!filters.empty()) a.insert(a.end(), {"-vf", filters});
        // -g 1 makes every frame a keyframe; -slicecrc adds a checksum to each slice.
        a.insert(a.end(), {"-c:v", "ffv1", "-level", "3", "-slices", "4", "-slicecrc", "1", "-g",
                           "1", "-f", "matroska"});
    } else {
        // Converts RGB to limited-range BT.709 YUV 4:2:0 before any repeating; the colour tags
        // below describe this same conversion.
        filters = "scale=out_color_matrix=bt709:out_range=tv,format=yuv420p";
        if (settings.rate != 20) filters += "," + repeat_filter(settings.rate);
        a.insert(a.end(), {"-vf",
                           filters,
                           "-c:v",
                           "libx264",
                           "-profile:v",
                           "high",
                           "-preset",
                           upload_preset,
                           "-crf",
                           std::to_string(upload_crf),
                           "-deblock",
                           upload_deblock,
                           "-g",
                           std::to_string(2 * settings.rate),
                           "-colorspace",
                           "bt709",
                           "-color_primaries",
                           "bt709",
                           "-color_trc",
                           "bt709",
                           "-color_range",
                           "tv"});
    }
    a.push_back(output);
    return a;
}

std::vector<std::string> mux_arguments(const VideoSettings& settings, const std::string& picture,
                                       const std::string& sound, const std::string& output) {
    // -nostdin because this step reads only files. Input 0 is the picture file and input 1 the
    // sound, and the maps take the first video stream of one and the first audio stream of the
    // other.
    std::vector<std::string> a = {"-hide_banner", "-loglevel", "error", "-nostdin", "-y",
                                  "-i",           picture,     "-i",    sound,      "-map",
                                  "0:v:0",        "-map",      "1:a:0", "-c:v",     "copy"};
    if (settings.lossless) {
        a.insert(a.end(), {"-c:a", "flac", "-f", "matroska"});
    } else {
        // +faststart moves the MP4 index to the front of the file.
        a.insert(a.end(), {"-c:a", "aac", "-b:a", upload_audio_bitrate, "-movflags", "+faststart"});
    }
    // The title and year come from constants kept with the settings.
    a.insert(a.end(), {"-metadata", std::string("title=") + video_title, "-metadata",
                       std::string("date=") + video_year});
    a.push_back(output);
    return a;
}
