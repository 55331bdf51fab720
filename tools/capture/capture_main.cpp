// quorvel_capture: the show drawn frame-exactly on a simulated clock, written
// as frame hashes, PNG frames, a WAV soundtrack and/or a video.
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "runtime/frame_buffer.h"
#include "tools/capture/capture_core.h"
#include "tools/capture/ffmpeg_pipe.h"
#include "tools/capture/frame_hash.h"
#include "tools/capture/output_path.h"
#include "tools/capture/png_frame.h"
#include "tools/capture/progress.h"
#include "tools/capture/soundtrack.h"

namespace {

struct Options {
    bool hashes = false;
    std::string png_dir;
    std::string wav;
    std::string video;
    int32_t first = 0;
    int32_t last = INT32_MAX;
};

const char usage[] =
    "usage: quorvel_capture [--hashes] [--png DIR] [--wav FILE] [--video FILE] [--frames A:B]\n"
    "  --hashes      one line per frame on standard output: k order row event hash\n"
    "  --png DIR     every frame as DIR/frame_NNNNN.png (RGB)\n"
    "  --wav FILE    the soundtrack, 44,100 Hz 16-bit stereo, as long as the frames\n"
    "  --video FILE  a 20 fps video with the soundtrack (needs ffmpeg)\n"
    "  --frames A:B  output frames A through B only (B may be left out: to the end)\n"
    "Frame k shows the music at k x 50 ms; the show is always run from frame 0.\n";

bool parse_frame(const std::string& text, int32_t& value) {
    if (text.empty()) return false;
    char* end = nullptr;
    errno = 0;
    const long v = std::strtol(text.c_str(), &end, 10);
    if (errno != 0 || *end != '\0' || v < 0 || v > INT32_MAX) return false;
    value = static_cast<int32_t>(v);
    return true;
}

bool parse_range(const std::string& text, Options& options) {
    const size_t colon = text.find(':');
    if (colon == std::string::npos) return false;
    if (!parse_frame(text.substr(0, colon), options.first)) return false;
    const std::string last = text.substr(colon + 1);
    if (last.empty()) return true;
    return parse_frame(last, options.last) && options.last >= options.first;
}

bool parse(int argc, char** argv, Options& options) {
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        const bool has_value = i + 1 < argc;
        if (a == "--hashes") {
            options.hashes = true;
        } else if (a == "--png" && has_value) {
            options.png_dir = argv[++i];
        } else if (a == "--wav" && has_value) {
            options.wav = argv[++i];
        } else if (a == "--video" && has_value) {
            options.video = argv[++i];
        } else if (a == "--frames" && has_value) {
            if (!parse_range(argv[++i], options)) {
                std::fprintf(stderr, "quorvel_capture: --frames wants A:B with 0 <= A <= B\n");
                return false;
            }
        } else {
            std::fprintf(stderr, "quorvel_capture: unknown or incomplete option %s\n", a.c_str());
            return false;
        }
    }
    if (!options.hashes && options.png_dir.empty() && options.wav.empty() && options.video.empty()) {
        std::fprintf(stderr, "quorvel_capture: nothing to write\n");
        return false;
    }
    return true;
}

// Refuses an output file whose directory cannot take new files, before any
// minutes are spent rendering.
bool check_file_target(const std::string& path) {
    struct stat info;
    if (stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode)) {
        std::fprintf(stderr, "quorvel_capture: %s is a directory\n", path.c_str());
        return false;
    }
    const size_t slash = path.find_last_of('/');
    const std::string dir = slash == std::string::npos ? "." : (slash == 0 ? "/" : path.substr(0, slash));
    if (access(dir.c_str(), W_OK | X_OK) != 0) {
        std::fprintf(stderr, "quorvel_capture: cannot write %s: %s\n", path.c_str(), std::strerror(errno));
        return false;
    }
    return true;
}

bool prepare_png_dir(const std::string& dir) {
    if (mkdir(dir.c_str(), 0777) != 0 && errno != EEXIST) {
        std::fprintf(stderr, "quorvel_capture: cannot create %s: %s\n", dir.c_str(), std::strerror(errno));
        return false;
    }
    struct stat info;
    if (stat(dir.c_str(), &info) != 0 || !S_ISDIR(info.st_mode) || access(dir.c_str(), W_OK | X_OK) != 0) {
        std::fprintf(stderr, "quorvel_capture: cannot write into %s\n", dir.c_str());
        return false;
    }
    return true;
}

std::string png_name(const std::string& dir, int32_t k) {
    char name[32];
    std::snprintf(name, sizeof name, "/frame_%05d.png", k);
    return dir + name;
}

// First pass of a video: the frames alone, encoded by ffmpeg as they come.
FfmpegProcess start_video(const std::string& ffmpeg, const std::string& temp) {
    return start_ffmpeg(ffmpeg, {"-hide_banner", "-loglevel", "error", "-y", "-f", "rawvideo",
                                 "-pixel_format", "bgr0", "-video_size", "640x480", "-framerate", "20",
                                 "-i", "pipe:0", "-an", "-pix_fmt", "yuv420p", temp});
}

// Second pass: the soundtrack of exactly the frames written, muxed in beside
// the encoded picture, both starting at the range's first frame.
bool mux_video(const std::string& ffmpeg, const std::string& picture, const Options& options, int32_t count) {
    const std::string sound = temporary_name(options.video, "sound") + ".wav";
    const std::string temp = temporary_name(options.video, "mux");
    bool ok = write_soundtrack_file(sound, options.first, count);
    if (ok) {
        FfmpegProcess mux = start_ffmpeg(ffmpeg, {"-hide_banner", "-loglevel", "error", "-nostdin", "-y", "-i",
                                                  picture, "-i", sound, "-map", "0:v:0", "-map", "1:a:0",
                                                  "-c:v", "copy", temp});
        ok = finish_ffmpeg(mux);
        if (!ok) std::fprintf(stderr, "quorvel_capture: ffmpeg could not add the sound to %s\n", options.video.c_str());
    }
    discard_output(sound);
    if (!ok) {
        discard_output(temp);
        return false;
    }
    return commit_output(temp, options.video);
}

int run(const Options& options) {
    std::string ffmpeg;
    if (!options.video.empty()) {
        ffmpeg = find_ffmpeg();
        if (ffmpeg.empty()) {
            std::fprintf(stderr, "quorvel_capture: --video needs ffmpeg, and there is none on PATH\n");
            return 1;
        }
        if (!check_file_target(options.video)) return 1;
    }
    if (!options.wav.empty() && !check_file_target(options.wav)) return 1;
    if (!options.png_dir.empty() && !prepare_png_dir(options.png_dir)) return 1;

    std::signal(SIGPIPE, SIG_IGN);  // a dead ffmpeg shows up as a failed write
    FfmpegProcess video{-1, -1};
    const std::string picture = options.video.empty() ? "" : temporary_name(options.video, "picture");
    if (!options.video.empty()) {
        video = start_video(ffmpeg, picture);
        if (video.pid < 0) {
            std::fprintf(stderr, "quorvel_capture: cannot start %s\n", ffmpeg.c_str());
            return 1;
        }
    }

    start_capture();
    int32_t written = 0;
    bool ok = true;
    for (int32_t k = 0; ok; ++k) {
        const CapturedFrame frame = capture_frame(k);
        show_progress(k, frame.order, frame.row);
        if (k >= options.first) {
            if (options.hashes) {
                std::printf("%d %d %d %d %016llx\n", k, frame.order, frame.row, frame.event,
                            static_cast<unsigned long long>(frame_hash(frame_buffer)));
            }
            if (!options.png_dir.empty()) ok = write_png_frame(png_name(options.png_dir, k), frame_buffer);
            if (ok && video.pid >= 0 && !feed_ffmpeg(video, frame_buffer, sizeof frame_buffer)) {
                std::fprintf(stderr, "quorvel_capture: ffmpeg stopped taking frames\n");
                ok = false;
            }
            ++written;
        }
        if (frame.last || k == options.last) break;
    }
    end_progress();
    if (ok && written == 0) {
        std::fprintf(stderr, "quorvel_capture: the show ends before frame %d\n", options.first);
        ok = false;
    }
    if (video.pid >= 0) {
        const bool encoded = finish_ffmpeg(video);
        if (ok && !encoded) std::fprintf(stderr, "quorvel_capture: ffmpeg failed to write %s\n", options.video.c_str());
        ok = ok && encoded && mux_video(ffmpeg, picture, options, written);
        discard_output(picture);
    }
    if (ok && !options.wav.empty()) ok = write_soundtrack(options.wav, options.first, written);
    if (std::fflush(stdout) != 0) ok = false;
    return ok ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
    Options options;
    if (!parse(argc, argv, options)) {
        std::fputs(usage, stderr);
        return 2;
    }
    return run(options);
}
