// quorvel_capture: the show drawn frame-exactly on a simulated clock, written
// as frame hashes, PNG frames, a WAV soundtrack and/or a video.
#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "runtime/frame_buffer.h"
#include "tools/capture/capture_core.h"
#include "tools/capture/capture_options.h"
#include "tools/capture/ffmpeg_pipe.h"
#include "tools/capture/file_access.h"
#include "tools/capture/frame_hash.h"
#include "tools/capture/interruption.h"
#include "tools/capture/output_path.h"
#include "tools/capture/png_frame.h"
#include "tools/capture/progress.h"
#include "tools/capture/sharp_scale.h"
#include "tools/capture/soundtrack.h"
#include "tools/capture/video_settings.h"

namespace {

// Refuses an output file whose directory cannot take new files, before any
// minutes are spent rendering.
bool check_file_target(const std::string& path) {
    // A directory standing under the output name is refused outright, before its parent is even
    // looked at.
    if (path_is_directory(path)) {
        std::fprintf(stderr, "quorvel_capture: %s is a directory\n", path.c_str());
        return false;
    }
    // The parent directory is the one that must take the new file: "out.mp4" checks ".",
    // "/out.mp4" checks "/", and "a/b/out.mp4" checks "a/b".
    const size_t slash = path.find_last_of('/');
    const std::string dir =
        slash == std::string::npos ? "." : (slash == 0 ? "/" : path.substr(0, slash));
    // directory_writable leaves errno set on failure, and strerror turns it into the reason
    // printed.
    if (!directory_writable(dir)) {
        std::fprintf(stderr, "quorvel_capture: cannot write %s: %s\n", path.c_str(),
                     std::strerror(errno));
        return false;
    }
    return true;
}

// make_directory also succeeds when the directory exists already, so its success alone is not
// enough: the path must then be a directory that takes new files.
bool prepare_png_dir(const std::string& dir) {
    if (!make_directory(dir)) {
        std::fprintf(stderr, "quorvel_capture: cannot create %s: %s\n", dir.c_str(),
                     std::strerror(errno));
        return false;
    }
    if (!path_is_directory(dir) || !directory_writable(dir)) {
        std::fprintf(stderr, "quorvel_capture: cannot write into %s\n", dir.c_str());
        return false;
    }
    return true;
}

// Frame numbers are zero-padded to five digits, so k = 42 gives dir + "/frame_00042.png"; above
// 99,999 the number simply grows wider.
std::string png_name(const std::string& dir, int32_t k) {
    char name[32];
    std::snprintf(name, sizeof name, "/frame_%05d.png", k);
    return dir + name;
}

// Cleans up after Ctrl-C or a termination request and ends by that signal:
// ffmpeg stopped, every temporary file removed, nothing under the output name.
[[noreturn]] void abandon(FfmpegProcess& video, const std::string& picture) {
    end_progress();
    stop_ffmpeg(video);
    // picture is empty when no video was asked for, and then there is no temporary to discard.
    if (!picture.empty()) discard_output(picture);
    std::fprintf(stderr, "quorvel_capture: interrupted; nothing written under the output names\n");
    end_by_interruption();
}

// Second pass: the soundtrack of exactly the frames written, muxed in beside
// the encoded picture, both starting at the range's first frame.
bool mux_video(const std::string& ffmpeg, const VideoSettings& settings, const std::string& picture,
               const CaptureOptions& options, int32_t count) {
    // Both intermediate files are named after the final video, and the sound file carries a .wav
    // ending.
    const std::string sound = temporary_name(options.video, "sound") + ".wav";
    const std::string temp = temporary_name(options.video, "mux");
    bool ok = write_soundtrack_file(sound, options.first, count);
    // An interruption while the soundtrack is being written skips the mux, but the temporaries are
    // still removed below.
    if (ok && interruption() == 0) {
        FfmpegProcess mux = start_ffmpeg(ffmpeg, mux_arguments(settings, picture, sound, temp));
        ok = mux.pid >= 0 && finish_ffmpeg(mux);
        // The error is printed only when no interruption caused it; an interrupted run is reported
        // by abandon instead.
        if (!ok && interruption() == 0) {
            std::fprintf(stderr, "quorvel_capture: ffmpeg could not add the sound to %s\n",
                         options.video.c_str());
        }
    }
    // The sound file is removed on every path; the muxed file replaces the video name through
    // commit_output only when everything succeeded.
    discard_output(sound);
    if (!ok || interruption() != 0) {
        discard_output(temp);
        return false;
    }
    return commit_output(temp, options.video);
}

// Checks every output target before any drawing, draws the show from frame 0, writes only the
// frames from options.first on, and returns 0 on success or 1 on any failure.
int run(const CaptureOptions& options) {
    std::string ffmpeg;
    if (!options.video.empty()) {
        ffmpeg = find_ffmpeg();
        if (ffmpeg.empty()) {
            std::fprintf(stderr,
                         "quorvel_capture: --video needs ffmpeg, and there is none on PATH\n");
            return 1;
        }
        if (!check_file_target(options.video)) return 1;
    }
    if (!options.wav.empty() && !check_file_target(options.wav)) return 1;
    if (!options.png_dir.empty() && !prepare_png_dir(options.png_dir)) return 1;

    catch_interruptions();
    // Scaling is set up only when the requested size differs from the native frame; the hashes
    // always come from the unscaled frame_buffer.
    const bool scaled = options.size.width != frame_width || options.size.height != frame_height;
    SharpScaler scaler{};
    std::vector<Pixel> scaled_frame;
    if (scaled) {
        scaler = make_sharp_scaler(options.size);
        scaled_frame.resize(static_cast<size_t>(options.size.width) * options.size.height);
    }
    const VideoSettings settings{options.size, options.rate, options.lossless};
    // A pid of -1 stands for "no video" throughout the loop and the finishing steps below.
    FfmpegProcess video{-1, -1};
    const std::string picture =
        options.video.empty() ? "" : temporary_name(options.video, "picture");
    if (!options.video.empty()) {
        video = start_ffmpeg(ffmpeg, picture_arguments(settings, picture));
        if (video.pid < 0) {
            std::fprintf(stderr, "quorvel_capture: cannot start ffmpeg (%s)\n", ffmpeg.c_str());
            return 1;
        }
    }

    start_capture();
    // end only sizes the progress display; the loop itself stops at options.last or at the frame
    // whose handler ends the show.
    const int32_t end = std::min(options.last, show_last_frame());
    start_progress(static_cast<int64_t>(end) + 1);
    int32_t written = 0;
    bool ok = true;
    // Frames before options.first are still drawn, because each scene carries its state from one
    // frame to the next; they are just not written.
    for (int32_t k = 0; ok; ++k) {
        const CapturedFrame frame = capture_frame(k);
        if (k >= options.first) {
            if (options.hashes) {
                std::printf("%d %d %d %d %016llx\n", k, frame.order, frame.row, frame.event,
                            static_cast<unsigned long long>(frame_hash(frame_buffer)));
            }
            const Pixel* image = frame_buffer;
            // The scaler runs only when PNG frames or a video will use the picture, not for hashes
            // alone.
            if (scaled && (!options.png_dir.empty() || video.pid >= 0)) {
                sharp_scale(scaler, frame_buffer, scaled_frame.data());
                image = scaled_frame.data();
            }
            if (!options.png_dir.empty()) {
                ok = write_png_image(png_name(options.png_dir, k), image, options.size.width,
                                     options.size.height);
            }
            // options.size equals the native size when no scaling is done, so this byte count fits
            // image in both cases.
            const size_t bytes =
                sizeof(Pixel) * static_cast<size_t>(options.size.width) * options.size.height;
            // A failed feed is reported only when no interruption caused it; the interruption
            // check below then abandons the run.
            if (ok && video.pid >= 0 && !feed_ffmpeg(video, image, bytes) && interruption() == 0) {
                std::fprintf(stderr, "quorvel_capture: ffmpeg stopped taking frames\n");
                ok = false;
            }
            // written counts the frames inside the range and later sets the soundtrack's length.
            ++written;
        }
        show_progress(static_cast<int64_t>(k) + 1);
        if (interruption() != 0) abandon(video, picture);
        // frame.last ends the loop at the show's end, so a first frame past the end leaves written
        // at 0.
        if (frame.last || k == options.last) break;
    }
    end_progress();
    // For example, --frames 99999: with no frame written, the run fails instead of making empty
    // outputs.
    if (ok && written == 0) {
        std::fprintf(stderr, "quorvel_capture: the show ends before frame %d\n", options.first);
        ok = false;
    }
    if (video.pid >= 0) {
        // After a failure ffmpeg is stopped first, so an encode fed only part of the frames is not
        // left to finish as though it were complete.
        if (!ok) stop_ffmpeg(video);
        const bool encoded = finish_ffmpeg(video);
        if (interruption() != 0) abandon(video, picture);
        if (ok && !encoded)
            std::fprintf(stderr, "quorvel_capture: ffmpeg failed to write %s\n",
                         options.video.c_str());
        // The mux runs only when the picture encoded cleanly; the picture temporary is removed in
        // either case.
        ok = ok && encoded && mux_video(ffmpeg, settings, picture, options, written);
        discard_output(picture);
        if (interruption() != 0) abandon(video, picture);
    }
    // The WAV file is written last and covers exactly the written frames, starting at
    // options.first.
    if (ok && !options.wav.empty()) ok = write_soundtrack(options.wav, options.first, written);
    // A failed flush of standard output, which carries the hashes, also makes the run fail.
    if (std::fflush(stdout) != 0) ok = false;
    return ok ? 0 : 1;
}

}  // namespace

// Help exits 0 unless flushing the usage text fails; a bad argument prints the usage on standard
// error and exits 2.
int main(int argc, char** argv) {
    CaptureOptions options;
    switch (parse_capture_options(argc, argv, options)) {
        case ParseResult::help:
            std::fputs(capture_usage, stdout);
            return std::fflush(stdout) == 0 ? 0 : 1;
        case ParseResult::bad: std::fputs(capture_usage, stderr); return 2;
        case ParseResult::run: break;
    }
    return run(options);
}
