/*
 * Reads quorvel_capture's arguments into CaptureOptions, checking each value as it is read and
 * then the combination as a whole. parse_capture_options walks argv once; an option that takes a
 * value consumes the next argument, and one left without its value falls through to the
 * unknown-or-incomplete error. Every number goes through parse_number, which takes only plain
 * decimal digits inside a given range, and --frames and --size add their own syntax on top of it.
 * consistent runs only after all arguments are read, so the order of the options does not change
 * which combinations are refused.
 */
#include "tools/capture/capture_options.h"

#include <strings.h>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>

#include "tools/capture/frame_rate.h"

const char capture_usage[] =
    "usage: quorvel_capture [--hashes] [--png DIR] [--wav FILE] [--video FILE] [--frames A:B]\n"
    "                       [--size WxH|1080p|2160p] [--fps 20|30|50|60] [--lossless]\n"
    "  --hashes      one line per frame on standard output: k order row event hash\n"
    "  --png DIR     every frame as DIR/frame_NNNNN.png (RGB)\n"
    "  --wav FILE    the soundtrack, 44,100 Hz 16-bit stereo, as long as the frames\n"
    "  --video FILE  a video with the soundtrack (needs ffmpeg): H.264 High and AAC\n"
    "                256 kbit/s, made for uploading\n"
    "  --frames A:B  output frames A through B only (B may be left out: to the end)\n"
    "  --size S      PNG frames and video at S: WxH, 1080p (1920x1080) or 2160p\n"
    "                (3840x2160); the 4:3 picture is scaled sharply to the largest\n"
    "                4:3 area that fits, centred on black (default 640x480)\n"
    "  --fps N       video frames a second: 20 (default), 30, 50 or 60\n"
    "  --lossless    with --video: FFV1 RGB and FLAC in Matroska (FILE ends in .mkv)\n"
    "  --help        this text\n"
    "Frame k shows the music at k x 50 ms; the show is always run from frame 0.\n"
    "Hashes are always of the 640x480 frame.\n";

namespace {

// The leading digit is required because strtol would accept " 5", "+5" or "-5"; end must reach the
// terminator, so "12x" fails, and errno catches overflow.
bool parse_number(const std::string& text, long low, long high, int32_t& value) {
    if (text.empty() || text[0] < '0' || text[0] > '9') return false;
    char* end = nullptr;
    errno = 0;
    const long v = std::strtol(text.c_str(), &end, 10);
    if (errno != 0 || *end != '\0' || v < low || v > high) return false;
    value = static_cast<int32_t>(v);
    return true;
}

// "A:" keeps last at its default INT32_MAX, meaning to the end; "A:B" needs B >= A, so "10:5"
// fails.
bool parse_range(const std::string& text, CaptureOptions& options) {
    const size_t colon = text.find(':');
    if (colon == std::string::npos) return false;
    if (!parse_number(text.substr(0, colon), 0, INT32_MAX, options.first)) return false;
    const std::string last = text.substr(colon + 1);
    if (last.empty()) return true;
    return parse_number(last, 0, INT32_MAX, options.last) && options.last >= options.first;
}

// The comparison ignores case, so ".MKV" is accepted too.
bool ends_with_mkv(const std::string& name) {
    return name.size() >= 4 && strcasecmp(name.c_str() + name.size() - 4, ".mkv") == 0;
}

// Returns false so that callers can return complain(...) in one step.
bool complain(const char* text) {
    std::fprintf(stderr, "quorvel_capture: %s\n", text);
    return false;
}

// Options that make sense only together.
bool consistent(const CaptureOptions& options, bool rate_given) {
    // --hashes counts as an output, so it is a complete run on its own.
    if (!options.hashes && options.png_dir.empty() && options.wav.empty() &&
        options.video.empty()) {
        return complain("nothing to write");
    }
    if (options.lossless && options.video.empty())
        return complain("--lossless is a switch for --video");
    if (rate_given && options.video.empty()) return complain("--fps applies to --video only");
    if (options.lossless && !ends_with_mkv(options.video)) {
        return complain("--lossless writes Matroska: name the video FILE.mkv");
    }
    // Odd sizes are refused only for H.264 video; PNG frames and lossless video may have any size
    // in range.
    if (!options.video.empty() && !options.lossless &&
        (options.size.width % 2 != 0 || options.size.height % 2 != 0)) {
        return complain("H.264 in yuv420p needs an even width and height for --size");
    }
    return true;
}

}  // namespace

// size is changed only after both halves parse, so a failed "WxH" leaves the earlier value in
// place.
bool parse_size(const std::string& text, ScaledSize& size) {
    if (text == "1080p") {
        size = ScaledSize{1920, 1080};
        return true;
    }
    if (text == "2160p") {
        size = ScaledSize{3840, 2160};
        return true;
    }
    // The text is split at the first 'x': "640x480x2" fails, because "480x2" is not all digits.
    const size_t x = text.find('x');
    if (x == std::string::npos) return false;
    ScaledSize parsed{};
    if (!parse_number(text.substr(0, x), 16, 8192, parsed.width)) return false;
    if (!parse_number(text.substr(x + 1), 16, 8192, parsed.height)) return false;
    size = parsed;
    return true;
}

ParseResult parse_capture_options(int argc, char** argv, CaptureOptions& options) {
    bool rate_given = false;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        // A value option given as the last argument has no value and falls to the
        // unknown-or-incomplete error.
        const bool has_value = i + 1 < argc;
        if (a == "--help" || a == "-h") {
            return ParseResult::help;
        } else if (a == "--hashes") {
            options.hashes = true;
        } else if (a == "--lossless") {
            options.lossless = true;
        } else if (a == "--png" && has_value) {
            options.png_dir = argv[++i];
        } else if (a == "--wav" && has_value) {
            options.wav = argv[++i];
        } else if (a == "--video" && has_value) {
            options.video = argv[++i];
        } else if (a == "--frames" && has_value) {
            if (!parse_range(argv[++i], options)) {
                complain("--frames wants A:B with 0 <= A <= B");
                return ParseResult::bad;
            }
        } else if (a == "--size" && has_value) {
            if (!parse_size(argv[++i], options.size)) {
                complain("--size wants WxH (each 16 to 8192), 1080p or 2160p");
                return ParseResult::bad;
            }
        } else if (a == "--fps" && has_value) {
            // The 1..1000 bound only filters out non-numbers and huge values; supported_frame_rate
            // then narrows the choice to the listed rates.
            if (!parse_number(argv[++i], 1, 1000, options.rate) ||
                !supported_frame_rate(options.rate)) {
                complain("--fps wants 20, 30, 50 or 60");
                return ParseResult::bad;
            }
            // A separate flag is needed because an explicit --fps 20 looks the same as the default
            // in options.rate.
            rate_given = true;
        } else {
            std::fprintf(stderr, "quorvel_capture: unknown or incomplete option %s\n", a.c_str());
            return ParseResult::bad;
        }
    }
    return consistent(options, rate_given) ? ParseResult::run : ParseResult::bad;
}
