#include "tools/capture/soundtrack.h"

#include <libopenmpt/libopenmpt.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "platform/module_player_render.h"
#include "platform/resources.h"
#include "tools/capture/output_path.h"
#include "tools/capture/show_clock.h"

namespace {

static_assert(capture_sample_rate == module_player_frame_rate, "the show clock and the player share one rate");

constexpr int32_t channels = 2;
constexpr int32_t chunk_frames = 4096;

void put_u16(uint8_t* at, uint32_t v) {
    at[0] = static_cast<uint8_t>(v);
    at[1] = static_cast<uint8_t>(v >> 8);
}
void put_u32(uint8_t* at, uint32_t v) {
    put_u16(at, v);
    put_u16(at + 2, v >> 16);
}

// The 44-byte header of a 16-bit PCM stereo WAV file.
void wav_header(uint8_t* h, uint32_t sample_frames) {
    const uint32_t data_bytes = sample_frames * channels * 2;
    std::memcpy(h, "RIFF", 4);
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

// Renders the next count stereo frames into buffer; silence once the module
// has ended.
void render(openmpt_module* module, int16_t* buffer, int32_t count) {
    int32_t done = 0;
    while (done < count) {
        const size_t got = openmpt_module_read_interleaved_stereo(module, module_player_frame_rate,
                                                                  count - done, buffer + channels * done);
        if (got == 0) break;
        done += static_cast<int32_t>(got);
    }
    std::memset(buffer + channels * done, 0, sizeof(int16_t) * channels * (count - done));
}

bool write_little_endian(std::FILE* file, const int16_t* samples, int32_t count) {
    static uint8_t bytes[chunk_frames * channels * 2];
    for (int32_t i = 0; i < count * channels; ++i) put_u16(bytes + 2 * i, static_cast<uint16_t>(samples[i]));
    return std::fwrite(bytes, 1, static_cast<size_t>(count) * channels * 2, file) ==
           static_cast<size_t>(count) * channels * 2;
}

}  // namespace

bool write_soundtrack_file(const std::string& path, int32_t first_frame, int32_t frame_count) {
    const ResourceBytes music = find_resource("#103", "RAW");
    if (music.data == nullptr) {
        std::fprintf(stderr, "quorvel_capture: the music resource \"#103\" is missing\n");
        return false;
    }
    // The live player's own render settings, so the file sounds like the intro.
    openmpt_module* module = module_player_create(music.data, music.size);
    if (module == nullptr) {
        std::fprintf(stderr, "quorvel_capture: libopenmpt cannot load the music\n");
        return false;
    }
    std::FILE* file = std::fopen(path.c_str(), "wb");
    if (file == nullptr) {
        std::fprintf(stderr, "quorvel_capture: cannot write %s: %s\n", path.c_str(), std::strerror(errno));
        openmpt_module_destroy(module);
        return false;
    }
    static int16_t buffer[chunk_frames * channels];
    // Played from the start and the lead-in dropped, so every range hears
    // exactly what the whole show has at those frames.
    int64_t skip = static_cast<int64_t>(first_frame) * capture_samples_per_frame;
    while (skip > 0) {
        const int32_t n = skip < chunk_frames ? static_cast<int32_t>(skip) : chunk_frames;
        render(module, buffer, n);
        skip -= n;
    }
    const int64_t total = static_cast<int64_t>(frame_count) * capture_samples_per_frame;
    uint8_t header[44];
    wav_header(header, static_cast<uint32_t>(total));
    bool ok = std::fwrite(header, 1, sizeof header, file) == sizeof header;
    for (int64_t left = total; ok && left > 0;) {
        const int32_t n = left < chunk_frames ? static_cast<int32_t>(left) : chunk_frames;
        render(module, buffer, n);
        ok = write_little_endian(file, buffer, n);
        left -= n;
    }
    ok = (std::fclose(file) == 0) && ok;
    openmpt_module_destroy(module);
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
