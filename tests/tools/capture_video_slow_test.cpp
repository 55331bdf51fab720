// Videos made by the capture program with the real ffmpeg, decoded again by
// ffmpeg and compared with what the program draws: lossless captures against
// its PNG frames and WAV soundtrack, byte for byte; the frame rates against the
// 50 ms clock; the 1080p 60 fps capture against the scaler's definition; the
// upload video's stream settings; and Ctrl-C in the middle of a video.
#include <gtest/gtest.h>
#include <png.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>

#include <chrono>
#include <cstdio>
#include <string>
#include <thread>
#include <vector>

#include "runtime/frame_buffer.h"
#include "tests/tools/capture_run.h"
#include "tools/capture/capture_core.h"
#include "tools/capture/frame_rate.h"

namespace {

using Bytes = std::vector<uint8_t>;

// Gives the exit code only when the process ended normally and -1 when a signal or anything else
// ended it, so a killed capture can never pass as exit code 0.
int exit_code(const ProcessResult& r) { return WIFEXITED(r.status) ? WEXITSTATUS(r.status) : -1; }

// An 8-bit RGB PNG as the capture program writes it.
Bytes read_png_rgb(const std::string& path, int32_t& width, int32_t& height) {
    // libpng's simplified API needs the struct zeroed and its version set before begin_read; on
    // any failure an empty buffer is returned and width and height keep the caller's values, which
    // callers set to 0, so their size checks fail.
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_file(&image, path.c_str())) return Bytes{};
    // Setting the format after begin_read makes libpng convert whatever the file stores to packed
    // 3-byte RGB, so PNG_IMAGE_SIZE gives, for 640x480, 921,600 bytes, and stride 0 means rows
    // follow each other without padding.
    image.format = PNG_FORMAT_RGB;
    Bytes rgb(PNG_IMAGE_SIZE(image));
    if (!png_image_finish_read(&image, nullptr, rgb.data(), 0, nullptr)) return Bytes{};
    width = static_cast<int32_t>(image.width);
    height = static_cast<int32_t>(image.height);
    return rgb;
}

// Reads a video's frames one by one as ffmpeg decodes them, as RGB bytes
// (FFV1 keeps bgr0; only the byte order is changed here, in the test).
struct DecodedFrames {
    // Null when popen fails; next then reports no frame.
    std::FILE* pipe;
    size_t frame_bytes;
    // Four bytes per pixel because bgr0 carries a padding byte: 640x480 needs 1,228,800 bytes per
    // frame.
    explicit DecodedFrames(const std::string& path, int32_t width, int32_t height)
        : frame_bytes(static_cast<size_t>(width) * height * 4) {
        // passthrough keeps ffmpeg from duplicating or dropping frames to fit a constant rate, so
        // each frame read here is one stored in the file and counts compare directly.
        const std::string command =
            "ffmpeg -hide_banner -loglevel error -nostdin -i '" + path +
            "' -map 0:v:0 -fps_mode passthrough -f rawvideo -pix_fmt bgr0 pipe:1";
        pipe = popen(command.c_str(), "r");
    }
    ~DecodedFrames() {
        if (pipe != nullptr) pclose(pipe);
    }
    bool next(Bytes& rgb) {
        // One static buffer is shared by every DecodedFrames object; it is resized on each call to
        // this object's frame size.
        static Bytes bgr0;
        bgr0.resize(frame_bytes);
        // A short read, at the end of the stream or within a frame, counts as no more frames.
        if (pipe == nullptr || std::fread(bgr0.data(), 1, frame_bytes, pipe) != frame_bytes)
            return false;
        // Each bgr0 pixel is B, G, R, pad; the pad is dropped and the order reversed, so bytes 10,
        // 20, 30, 0 become 30, 20, 10.
        rgb.resize(frame_bytes / 4 * 3);
        for (size_t i = 0; i < frame_bytes / 4; ++i) {
            rgb[3 * i] = bgr0[4 * i + 2];
            rgb[3 * i + 1] = bgr0[4 * i + 1];
            rgb[3 * i + 2] = bgr0[4 * i];
        }
        return true;
    }
};

// The video's sound as 16-bit little-endian stereo samples.
std::string decoded_sound(const std::string& path, const std::string& scratch) {
    // Headerless s16le output, so its bytes compare directly with a WAV's data after the 44-byte
    // header; -y lets ffmpeg overwrite an earlier file.
    const std::string raw = scratch + "/sound.raw";
    const ProcessResult r =
        run_process("ffmpeg", {"-hide_banner", "-loglevel", "error", "-nostdin", "-y", "-i", path,
                               "-map", "0:a:0", "-f", "s16le", "-c:a", "pcm_s16le", raw});
    EXPECT_EQ(exit_code(r), 0) << r.err;
    return read_whole_file(raw);
}

// Five-digit zero padding: k = 316 gives "/frame_00316.png".
std::string png_path(const std::string& dir, int32_t k) {
    char name[32];
    std::snprintf(name, sizeof name, "/frame_%05d.png", k);
    return dir + name;
}

TEST(LosslessVideo, FramesAndSoundMatchPngAndWavExactly) {
    struct Case {
        const char* what;
        int32_t first, last;
    };
    // Three frames each, the last case ending at 3684, the final frame of the show.
    const Case cases[] = {{"the first frames", 0, 2},
                          {"a jolt", 316, 318},
                          {"a page", 766, 768},
                          {"the last", 3682, 3684}};
    for (const Case& c : cases) {
        const std::string dir = make_scratch_dir();
        const std::string video = dir + "/show.mkv";
        // The range is inclusive: "316:318" asks for three frames.
        const std::string range = std::to_string(c.first) + ":" + std::to_string(c.last);
        const ProcessResult r =
            run_process(capture_program(), {"--frames", range, "--png", dir + "/png", "--wav",
                                            dir + "/show.wav", "--lossless", "--video", video});
        ASSERT_EQ(exit_code(r), 0) << c.what << "\n" << r.err;
        // Lossless captures without --size keep the show's own 640x480.
        DecodedFrames decoded(video, 640, 480);
        Bytes frame;
        for (int32_t k = c.first; k <= c.last; ++k) {
            int32_t w = 0, h = 0;
            const Bytes png = read_png_rgb(png_path(dir + "/png", k), w, h);
            ASSERT_EQ(w, 640);
            ASSERT_EQ(h, 480);
            ASSERT_TRUE(decoded.next(frame)) << c.what << " frame " << k;
            EXPECT_TRUE(frame == png) << c.what << ": frame " << k << " differs from its PNG";
        }
        EXPECT_FALSE(decoded.next(frame)) << c.what << ": more frames than the range";
        const std::string wav = read_whole_file(dir + "/show.wav");
        // 44-byte header plus 2205 samples per frame of 4 bytes (two 16-bit channels): three
        // frames give 44 + 3 x 2205 x 4 = 26,504 bytes.
        ASSERT_EQ(wav.size(), 44u + static_cast<size_t>(c.last - c.first + 1) * 2205 * 4);
        const std::string sound = decoded_sound(video, dir);
        EXPECT_EQ(sound.size(), wav.size() - 44) << c.what;
        EXPECT_TRUE(sound == wav.substr(44)) << c.what << ": the sound differs from the WAV";
        remove_tree(dir);
    }
}

TEST(LosslessVideo, HigherRatesRepeatShowFramesOnTheFiftyMillisecondClock) {
    // Neighbouring frames must differ, otherwise a repeated or skipped frame in the video could
    // still match.
    const int32_t first = 316, last = 321;  // 6 show frames around a jolt, all different
    for (const int32_t rate : {30, 50}) {
        const std::string dir = make_scratch_dir();
        const std::string video = dir + "/show.mkv";
        const ProcessResult r =
            run_process(capture_program(),
                        {"--frames", std::to_string(first) + ":" + std::to_string(last), "--png",
                         dir, "--fps", std::to_string(rate), "--lossless", "--video", video});
        ASSERT_EQ(exit_code(r), 0) << r.err;
        std::vector<Bytes> pngs;
        for (int32_t k = first; k <= last; ++k) {
            int32_t w = 0, h = 0;
            pngs.push_back(read_png_rgb(png_path(dir, k), w, h));
            if (k > first) {
                ASSERT_FALSE(pngs[k - first] == pngs[k - first - 1])
                    << "frames " << k - 1 << ", " << k;
            }
        }
        DecodedFrames decoded(video, 640, 480);
        Bytes frame;
        int64_t j = 0;
        // The video starts at show frame first, so show_frame_at gives an index into pngs,
        // relative to first.
        for (; decoded.next(frame); ++j) {
            const int64_t i = show_frame_at(j, rate);
            // Guards pngs[i] so a video running past the range fails here rather than indexing out
            // of bounds.
            ASSERT_LT(i, static_cast<int64_t>(pngs.size())) << rate << " fps: output frame " << j;
            EXPECT_TRUE(frame == pngs[i])
                << rate << " fps: output frame " << j << " should show " << first + i;
        }
        // Six show frames last 300 ms: at 30 fps (6 x 30 + 19) / 20 = 9 output frames, at 50 fps
        // (300 + 19) / 20 = 15.
        EXPECT_EQ(j, output_frame_count(last - first + 1, rate)) << rate << " fps";
        remove_tree(dir);
    }
}

// The scaler's definition, literally: show pixel (x, y) repeated into an
// r x r block of a 640r x 480r image, which is then area-averaged down to the
// picture (each output pixel the mean over the part of the big image it
// covers, rounded half up), centred on black.
Bytes scaled_by_definition(const Pixel* frame, int32_t width, int32_t height, int32_t pw,
                           int32_t ph) {
    // The smallest whole repeat factor that makes the big image at least as large as the picture:
    // 1440x1080 gives max(3, 3) = 3, a 1920x1440 big image.
    const int32_t r = std::max((pw + 639) / 640, (ph + 479) / 480);
    const int64_t big_w = 640 * r, big_h = 480 * r;
    Bytes rgb(static_cast<size_t>(width) * height * 3, 0);
    // Offsets centre the picture; pixels outside it keep the zeros the buffer started with, so
    // 1440 wide in 1920 leaves 240 black columns each side.
    const int32_t x0 = (width - pw) / 2, y0 = (height - ph) / 2;
    for (int32_t y = 0; y < ph; ++y) {
        // Output row y covers big rows [y big_h / ph, (y + 1) big_h / ph): in
        // units of 1 / ph of a big row, [y big_h, (y + 1) big_h).
        for (int32_t x = 0; x < pw; ++x) {
            uint64_t sum[3] = {0, 0, 0};
            // Starts at the first big row the output row overlaps and stops at the first that
            // begins at or after its end; multiplying by ph keeps the test in integers.
            for (int64_t by = y * big_h / ph; by * ph < (y + 1) * big_h; ++by) {
                // Overlap of big row by with output row y, in units of 1/ph of a big row.
                const int64_t oy =
                    std::min((y + 1) * big_h, (by + 1) * ph) - std::max(y * big_h, by * ph);
                for (int64_t bx = x * big_w / pw; bx * pw < (x + 1) * big_w; ++bx) {
                    const int64_t ox =
                        std::min((x + 1) * big_w, (bx + 1) * pw) - std::max(x * big_w, bx * pw);
                    // Big pixel (bx, by) is a copy of show pixel (bx / r, by / r).
                    const Pixel p = frame[(by / r) * 640 + bx / r];
                    // Channel 0 takes bits 16 to 23 (red), 1 bits 8 to 15, 2 bits 0 to 7.
                    for (int32_t c = 0; c < 3; ++c)
                        sum[c] += static_cast<uint64_t>(ox * oy) * ((p >> (16 - 8 * c)) & 0xff);
                }
            }
            // In the 1/pw by 1/ph units of ox and oy, one output pixel covers big_w x big_h, so
            // sum / area is the mean.
            const uint64_t area = static_cast<uint64_t>(big_w) * static_cast<uint64_t>(big_h);
            uint8_t* out = rgb.data() + (static_cast<size_t>(y0 + y) * width + x0 + x) * 3;
            for (int32_t c = 0; c < 3; ++c)
                out[c] = static_cast<uint8_t>((2 * sum[c] + area) / (2 * area));
        }
    }
    return rgb;
}

TEST(Video1080p60, LosslessFramesAreTheShowScaledAsDefined) {
    const int32_t first = 300, last = 340;
    const std::string dir = make_scratch_dir();
    const std::string video = dir + "/show.mkv";
    const ProcessResult r = run_process(
        capture_program(),
        {"--size", "1080p", "--fps", "60", "--frames", "300:340", "--lossless", "--video", video});
    ASSERT_EQ(exit_code(r), 0) << r.err;
    // Frames 0 to 299 are drawn and thrown away so the in-process show reaches frame 300 through
    // the same sequence of calls as from the start.
    start_capture();
    for (int32_t k = 0; k < first; ++k) capture_frame(k);
    DecodedFrames decoded(video, 1920, 1080);
    Bytes frame;
    for (int32_t k = first; k <= last; ++k) {
        capture_frame(k);
        const Bytes expected = scaled_by_definition(frame_buffer, 1920, 1080, 1440, 1080);
        // At 60 fps each 50 ms show frame becomes exactly three output frames.
        for (int32_t copy = 0; copy < 3; ++copy) {
            ASSERT_TRUE(decoded.next(frame)) << "frame " << k << " copy " << copy;
            ASSERT_TRUE(frame == expected)
                << "frame " << k << " copy " << copy << " is not the show scaled";
        }
    }
    EXPECT_FALSE(decoded.next(frame));
    remove_tree(dir);
}

// default=noprint_wrappers=1 prints bare key=value lines, which the test searches as substrings.
std::string probe(const std::string& video, const std::string& what) {
    const ProcessResult r = run_process("ffprobe", {"-v", "error", "-show_entries", what, "-of",
                                                    "default=noprint_wrappers=1", video});
    EXPECT_EQ(exit_code(r), 0) << r.err;
    return r.out;
}

TEST(UploadVideo, H264HighAt1080p60WithAacAndTitle) {
    const std::string dir = make_scratch_dir();
    const std::string video = dir + "/x.mp4";
    const ProcessResult r =
        run_process(capture_program(),
                    {"--size", "1080p", "--fps", "60", "--frames", "300:340", "--video", video});
    ASSERT_EQ(exit_code(r), 0) << r.err;
    // Only the finished file may remain: no temporary file is left beside it.
    EXPECT_EQ(list_dir(dir), std::vector<std::string>{"x.mp4"});
    const std::string v =
        probe(video, "stream=codec_name,profile,width,height,pix_fmt,r_frame_rate,nb_frames");
    // 41 show frames, three copies each, give 123 frames.
    EXPECT_NE(v.find("codec_name=h264\nprofile=High\nwidth=1920\nheight=1080\npix_fmt=yuv420p\nr_"
                     "frame_rate=60/1\n"
                     "nb_frames=123\n"),
              std::string::npos)
        << v;
    const std::string a = probe(video, "stream=codec_name,sample_rate,channels,bit_rate");
    EXPECT_NE(a.find("codec_name=aac\nsample_rate=44100\nchannels=2\n"), std::string::npos) << a;
    // The last bit_rate line printed, that of the last stream listed, is taken.
    const size_t rate_at = a.rfind("bit_rate=");
    ASSERT_NE(rate_at, std::string::npos);
    // 9 skips the text "bit_rate=".
    EXPECT_GE(std::stol(a.substr(rate_at + 9)), 192000) << a;
    const std::string tags = probe(video, "format_tags=title,date:format=duration");
    EXPECT_NE(tags.find("TAG:title=Quorvel 2002 invitation"), std::string::npos) << tags;
    EXPECT_NE(tags.find("TAG:date=2002"), std::string::npos) << tags;
    EXPECT_NE(tags.find("duration=2.05"), std::string::npos) << tags;  // 41 frames of 50 ms
    remove_tree(dir);
}

// Waits up to a minute for the process to end; kills it if it does not.
int wait_for(pid_t pid) {
    int status = 0;
    for (int i = 0; i < 600; ++i) {
        if (waitpid(pid, &status, WNOHANG) == pid) return status;
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    // The negative pid signals the whole process group, which start_process gave the program, so
    // ffmpeg is killed too.
    kill(-pid, SIGKILL);
    // A blocking wait reaps the killed process so it does not stay a zombie.
    waitpid(pid, &status, 0);
    ADD_FAILURE() << "the capture did not end after SIGINT";
    return status;
}

TEST(Interrupt, CtrlCLeavesNoFileAndNoFfmpeg) {
    struct Case {
        const char* what;
        bool whole_group;  // a terminal's Ctrl-C reaches ffmpeg too; kill(pid) only the program
    };
    for (const Case& c :
         {Case{"Ctrl-C on the terminal", true}, Case{"SIGINT to the program alone", false}}) {
        const std::string dir = make_scratch_dir();
        const pid_t pid = start_process(capture_program(), {"--video", dir + "/show.mp4"},
                                        "/dev/null", "/dev/null");
        ASSERT_GT(pid, 0);
        // Interrupt once ffmpeg has started writing the picture.
        bool writing = false;
        // Polls for up to 60 s, every 100 ms, for a name holding the temporary-file marker.
        for (int i = 0; i < 600 && !writing; ++i) {
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
            for (const std::string& n : list_dir(dir))
                writing = writing || n.find("quorvel-tmp") != std::string::npos;
        }
        EXPECT_TRUE(writing) << c.what;
        // Half a second more so ffmpeg is in the middle of writing when interrupted.
        std::this_thread::sleep_for(std::chrono::milliseconds(500));
        // A negative pid signals the whole group, as a terminal's Ctrl-C does; a positive one
        // reaches only the program.
        ASSERT_EQ(kill(c.whole_group ? -pid : pid, SIGINT), 0);
        const int status = wait_for(pid);
        // The program must end by SIGINT itself, not by exiting with some code.
        EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGINT)
            << c.what << ": status " << status;
        // Empty directory: the temporary file was removed and no final file was made.
        EXPECT_EQ(list_dir(dir), std::vector<std::string>{}) << c.what;
        // Signal 0 to the group only checks for its processes; -1 means none is left, ffmpeg
        // included.
        EXPECT_EQ(kill(-pid, 0), -1) << c.what << ": a process of the capture is still running";
        remove_tree(dir);
    }
}

}  // namespace
