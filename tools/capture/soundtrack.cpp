/*
 * Renders the embedded module to 16-bit stereo samples, then writes the show's frame range as a
 * WAV file. The file has a 44-byte header, then the song's samples from the range's first frame,
 * then silence once the song ends. write_soundtrack wraps write_soundtrack_file with a temporary
 * name, deleting the file on failure and renaming it on success.
 */
#include "tools/capture/soundtrack.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <vector>

#include "platform/module_player_render.h"
#include "platform/resources.h"
#include "tools/capture/output_path.h"
#include "tools/capture/show_clock.h"

namespace {

// capture_samples_per_frame comes from capture_sample_rate, so the player must render at that rate
// for frame k's sound to begin at sample frame k x 2205.
static_assert(capture_sample_rate == module_player_frame_rate,
              "the show clock and the player share one rate");

constexpr int32_t channels = 2;
constexpr int32_t chunk_frames = 4096;

// The bytes are written little-endian, as WAV requires, whatever the host's byte order.
void put_u16(uint8_t* at, uint32_t v) {
    at[0] = static_cast<uint8_t>(v);
    at[1] = static_cast<uint8_t>(v >> 8);
}
void put_u32(uint8_t* at, uint32_t v) {
    put_u16(at, v);
    put_u16(at + 2, v >> 16);
}

// The 44-byte header of a 16-bit PCM stereo WAV file. Its tags are four bytes
// each, with no terminating zero, which clang-tidy takes for a cut-off string.
// NOLINTBEGIN(bugprone-not-null-terminated-result)
void wav_header(uint8_t* h, uint32_t sample_frames) {
    // For example, 100 show frames make 220,500 sample frames, times 2 channels times 2 bytes,
    // which is 882,000 bytes.
    const uint32_t data_bytes = sample_frames * channels * 2;
    std::memcpy(h, "RIFF", 4);
    // The RIFF size counts everything after its own eight bytes: the remaining 36 header bytes
    // plus the data.
    put_u32(h + 4, 36 + data_bytes);
    std::memcpy(h + 8, "WAVEfmt ", 8);
    put_u32(h + 16, 16);
    put_u16(h + 20, 1);  // PCM
    put_u16(h + 22, channels);
    put_u32(h + 24, capture_sample_rate);
    put_u32(h + 28, capture_sample_rate * channels * 2);
    put_u16(h + 32, channels * 2);
    put_u16(h + 34, 16);
    std::memcpy(h + 36, "data", 4);
    put_u32(h + 40, data_bytes);
}
// NOLINTEND(bugprone-not-null-terminated-result)

bool write_little_endian(std::FILE* file, const int16_t* samples, int64_t count) {
    // This static buffer holds one chunk, so count must not exceed chunk_frames; the caller caps
    // each call at that.
    static uint8_t bytes[chunk_frames * channels * 2];
    const size_t size = static_cast<size_t>(count) * channels * 2;
    for (int64_t i = 0; i < count * channels; ++i)
        put_u16(bytes + 2 * i, static_cast<uint16_t>(samples[i]));
    return std::fwrite(bytes, 1, size, file) == size;
}

}  // namespace

bool write_soundtrack_file(const std::string& path, int32_t first_frame, int32_t frame_count) {
    const ResourceBytes music = find_resource("#103", "RAW");
    // The whole song as the live player plays it, in its chunks, so that the
    // file is the intro's sound to the last bit.
    static std::vector<int16_t> song;
    if (music.data == nullptr || !module_player_render_song(music.data, music.size, 0, &song)) {
        std::fprintf(stderr,
                     "quorvel_capture: the music resource \"#103\" is missing or not a module\n");
        return false;
    }
    std::FILE* file = std::fopen(path.c_str(), "wb");
    if (file == nullptr) {
        std::fprintf(stderr, "quorvel_capture: cannot write %s: %s\n", path.c_str(),
                     std::strerror(errno));
        return false;
    }
    // song holds interleaved int16 values, so halving its size gives sample frames.
    const int64_t song_frames = static_cast<int64_t>(song.size()) / channels;
    // Show frame 20 begins at sample frame 20 x 2205 = 44,100, one second in.
    const int64_t first = static_cast<int64_t>(first_frame) * capture_samples_per_frame;
    const int64_t total = static_cast<int64_t>(frame_count) * capture_samples_per_frame;
    uint8_t header[44];
    wav_header(header, static_cast<uint32_t>(total));
    bool ok = std::fwrite(header, 1, sizeof header, file) == sizeof header;
    static int16_t silence[chunk_frames * channels];
    // The loop stops at the first failed write, and each pass writes at most one chunk.
    for (int64_t at = first; ok && at < first + total;) {
        const int64_t n = std::min<int64_t>(chunk_frames, first + total - at);
        if (at >= song_frames) {
            ok = write_little_endian(file, silence, n);  // the show outlasts the song
            at += n;
        } else {
            // Where the range crosses the song's end, this pass stops at the end, and the next
            // pass writes silence.
            const int64_t m = std::min<int64_t>(n, song_frames - at);
            ok = write_little_endian(file, song.data() + channels * at, m);
            at += m;
        }
    }
    // fclose always runs, and its failure counts too, since buffered bytes may not have been
    // written.
    ok = (std::fclose(file) == 0) && ok;
    if (!ok) std::fprintf(stderr, "quorvel_capture: cannot write %s\n", path.c_str());
    return ok;
}

bool write_soundtrack(const std::string& path, int32_t first_frame, int32_t frame_count) {
    const std::string temp = temporary_name(path, "wav");
    if (!write_soundtrack_file(temp, first_frame, frame_count)) {
        discard_output(temp);
        return false;
    }
    return commit_output(temp, path);
}
