// Renders the music module with libopenmpt at its defaults (44,100 Hz,
// stereo) and prints, per section of the show and per order, the peak and
// the RMS level in dBFS, the share of low and high frequencies, and how far
// the accent rows of the beat stand out. Optionally writes the render as WAV.
#include <libopenmpt/libopenmpt.hpp>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>
#include "tools/music_report/accent_band.h"

namespace {

constexpr int rate = 44100;
constexpr int samples_per_row = 5292;  // speed 6, tempo 125: 6 * 2.5 / 125 s
constexpr int rows_per_order = 64;

struct Section {
    const char* name;
    int first_row, end_row;  // absolute rows, end excluded
};

// The absolute row, with every order taken as 64 rows: at(11, 52) = 11*64 + 52 = 756.
constexpr int at(int order, int row) { return order * rows_per_order + row; }

// Each range starts where the previous one ends, and the last one ends at order 24.
const Section sections[] = {
    {"opening  (0,0)-(1,63)", at(0, 0), at(2, 0)},
    {"beat     (2,0)-(7,63)", at(2, 0), at(8, 0)},
    {"breakdn  (8,0)-(11,51)", at(8, 0), at(11, 52)},
    {"fill     (11,52)-(11,63)", at(11, 52), at(12, 0)},
    {"main     (12,0)-(19,55)", at(12, 0), at(19, 56)},
    {"outro    (19,56)-(21,63)", at(19, 56), at(22, 0)},
    {"ending   (22,0)-(23,63)", at(22, 0), at(24, 0)},
};

// Amplitude to dBFS with 1.0 as 0 dB; silence prints as -200 instead of minus infinity.
double db(double x) { return x > 0 ? 20.0 * std::log10(x) : -200.0; }

struct Levels {
    double peak, rms, low_rms, high_rms;
};

// Low: one-pole low-pass at 200 Hz; high: the rest above a 4 kHz one-pole.
Levels measure(const std::vector<float>& lr, size_t first, size_t end) {
    double peak = 0, sum = 0, low_sum = 0, high_sum = 0;
    double low = 0, high_lp = 0;
    // A one-pole smoothing step for 200 Hz at 44,100 Hz; the next line gives the 4 kHz one whose
    // residue counts as highs.
    const double a_low = 1.0 - std::exp(-2.0 * M_PI * 200.0 / rate);
    const double a_high = 1.0 - std::exp(-2.0 * M_PI * 4000.0 / rate);
    for (size_t i = first; i < end; ++i) {
        const double l = lr[2 * i], r = lr[2 * i + 1];
        peak = std::fmax(peak, std::fmax(std::fabs(l), std::fabs(r)));
        sum += l * l + r * r;
        const double m = 0.5 * (l + r);
        low += a_low * (m - low);
        high_lp += a_high * (m - high_lp);
        low_sum += low * low;
        high_sum += (m - high_lp) * (m - high_lp);
    }
    const double n = static_cast<double>(end - first);
    // sum holds both channels, so the mean square divides by 2n values.
    return Levels{peak, std::sqrt(sum / (2 * n)), std::sqrt(low_sum / n), std::sqrt(high_sum / n)};
}

// True in the beat section and from the fill through the main section, the rows whose accents are
// judged as beat.
bool beat_row(int absolute) {
    return (absolute >= at(2, 0) && absolute < at(8, 0)) ||
           (absolute >= at(11, 52) && absolute < at(19, 56));
}

void write_wav(const char* path, const std::vector<float>& lr) {
    std::ofstream out(path, std::ios::binary);
    auto put32 = [&](uint32_t v) { out.write(reinterpret_cast<const char*>(&v), 4); };
    auto put16 = [&](uint16_t v) { out.write(reinterpret_cast<const char*>(&v), 2); };
    const uint32_t bytes = static_cast<uint32_t>(lr.size() * 2);
    out.write("RIFF", 4);
    // The RIFF size counts the 36 header bytes after this field plus the data.
    put32(36 + bytes);
    out.write("WAVEfmt ", 8);
    put32(16);
    // PCM, two channels, then the rate, a byte rate of rate*4 and a block align of 4 for two
    // 16-bit channels.
    put16(1);
    put16(2);
    put32(rate);
    put32(rate * 4);
    put16(4);
    put16(16);
    out.write("data", 4);
    put32(bytes);
    for (float v : lr) {
        const float c = std::fmax(-1.0f, std::fmin(1.0f, v));
        put16(static_cast<uint16_t>(static_cast<int16_t>(std::lrint(c * 32767.0f))));
    }
}

}  // namespace

int main(int argc, char** argv) {
    // Takes the module alone, or the module followed by --wav and an output path; anything else
    // prints usage and returns 2.
    if (argc != 2 && !(argc == 4 && std::strcmp(argv[2], "--wav") == 0)) {
        std::fprintf(stderr, "usage: music_report MODULE.xm [--wav OUT.wav]\n");
        return 2;
    }
    std::ifstream in(argv[1], std::ios::binary);
    const std::vector<char> bytes((std::istreambuf_iterator<char>(in)),
                                  std::istreambuf_iterator<char>());
    if (bytes.empty()) {
        std::fprintf(stderr, "%s: cannot read\n", argv[1]);
        return 1;
    }
    openmpt::module mod(bytes);
    std::vector<float> lr;
    std::vector<float> chunk(2 * 4096);
    for (;;) {
        // Renders up to 4096 frames per call; got counts frames, so 2 * got floats are copied, and
        // zero ends the song.
        const size_t got = mod.read_interleaved_stereo(rate, 4096, chunk.data());
        if (got == 0) break;
        lr.insert(lr.end(), chunk.begin(), chunk.begin() + 2 * static_cast<long>(got));
    }
    const size_t frames = lr.size() / 2;
    std::printf("module %zu bytes, duration %.2f s, rendered %.2f s\n", bytes.size(),
                mod.get_duration_seconds(), static_cast<double>(frames) / rate);

    std::printf("\n%-26s %9s %9s %9s %9s\n", "section", "peak dB", "RMS dB", "<200Hz", ">4kHz");
    for (const Section& s : sections) {
        const size_t first = static_cast<size_t>(s.first_row) * samples_per_row;
        // Clamped to the rendered length, so a range past the end is cut short.
        const size_t end = std::min(frames, static_cast<size_t>(s.end_row) * samples_per_row);
        const Levels v = measure(lr, first, end);
        std::printf("%-26s %9.2f %9.2f %9.2f %9.2f\n", s.name, db(v.peak), db(v.rms), db(v.low_rms),
                    db(v.high_rms));
    }
    std::printf("\n%-6s %9s %9s\n", "order", "peak dB", "RMS dB");
    for (int o = 0; o < 24; ++o) {
        const size_t first = static_cast<size_t>(at(o, 0)) * samples_per_row;
        const size_t end = std::min(frames, static_cast<size_t>(at(o + 1, 0)) * samples_per_row);
        const Levels v = measure(lr, first, end);
        std::printf("%-6d %9.2f %9.2f\n", o, db(v.peak), db(v.rms));
    }
    // Accent rows: energy of the first 20 ms of the row over the 20 ms before it.
    // Off-beat rows (odd rows) give the scale of what an ordinary row's onset is.
    const long window = rate / 50;
    // window is 882 frames, 20 ms at 44,100 Hz.
    const std::vector<double> high = accent_band(lr, rate);
    std::printf("\n%-6s %22s %22s\n", "order", "accent onset/before dB", "accent/odd rows dB");
    for (int o = 0; o < 24; ++o) {
        double worst = 1e9, worst_odd = 1e9;
        int worst_row = -1;
        bool any = false;
        for (int r = at(o, 0); r < at(o + 1, 0); ++r) {
            // Keeps rows 4, 12, 20 and so on of each order, and only those whose beat status
            // matches the order's first row, except in order 11.
            if ((r % rows_per_order & 7) != 4 || (beat_row(at(o, 0)) != beat_row(r) && o != 11))
                continue;
            // In order 11 that leaves rows 52 and 60, the fill's accent rows.
            if (o == 11 && !beat_row(r)) continue;
            any = true;
            const long start = static_cast<long>(r) * samples_per_row;
            const double onset = band_energy(high, start, window);
            const double ratio =
                onset / std::fmax(1e-12, band_energy(high, start - window, window));
            // The louder onset of the off-beat rows just before and after this accent row.
            const double odd = std::fmax(band_energy(high, start - samples_per_row, window),
                                         band_energy(high, start + samples_per_row, window));
            if (ratio < worst) {
                worst = ratio;
                worst_row = r % rows_per_order;
            }
            worst_odd = std::fmin(worst_odd, onset / std::fmax(1e-12, odd));
        }
        if (!any) continue;
        // Ratios are energies, so 10 log10 gives dB.
        std::printf("%-6d %15.1f (row %2d) %22.1f%s\n", o, 10.0 * std::log10(worst), worst_row,
                    10.0 * std::log10(worst_odd), beat_row(at(o, 0)) || o == 11 ? "  beat" : "");
    }
    if (argc == 4) write_wav(argv[3], lr);
    return 0;
}
