#include <cmath>
#include <cstdlib>
#include <cstring>

#include "synth.h"
#include "synth_math.h"

namespace {

int parse_note(const std::string& name) {
    static const char names[] = "CCDDEFFGGAAB";
    static const char sharps[] = "-#-#--#-#-#-";
    if (name.size() != 3) return 49;
    for (int i = 0; i < 12; ++i) {
        if (name[0] == names[i] && name[1] == sharps[i] && name[2] >= '0' && name[2] <= '7') {
            return (name[2] - '0') * 12 + i + 1;
        }
    }
    return 49;
}

// Amplitude of harmonic h of a band-limited waveform of unit fundamental.
double harmonic(const std::string& wave, int h) {
    if (wave == "sine") return h == 1 ? 1.0 : 0.0;
    if (wave == "square") return h % 2 ? 1.0 / h : 0.0;
    if (wave == "triangle")
        return h % 2 ? ((h / 2) % 2 ? -1.0 : 1.0) / (static_cast<double>(h) * h) : 0.0;
    if (wave == "organ")
        return h == 1 ? 1.0 : h == 2 ? 0.5 : h == 3 ? 0.35 : h == 4 ? 0.25 : h == 6 ? 0.12 : 0.0;
    return 1.0 / h;  // saw
}

// A gentle two-pole low-pass with an optional resonant bump at the cutoff.
double lowpass_gain(double f, double cutoff, double resonance) {
    const double x = f / cutoff;
    double g = 1.0 / __builtin_sqrt(1.0 + x * x * x * x);
    if (resonance > 0) {
        const double d = (f - cutoff) / (0.3 * cutoff);
        g *= 1.0 + resonance * decay(d * d, 1.0);
    }
    return g;
}

int base_note(const InstrumentRecipe& r) { return parse_note(recipe_text(r, "base", "C-4")); }

// Looped additive oscillators. The loop holds a whole number of cycles of
// every voice, so it repeats without a seam; detuned voices differ by whole
// cycles per loop and beat slowly against each other (the chorus of a pad).
void tone(const InstrumentRecipe& r, SynthSample& s) {
    const int length = static_cast<int>(recipe_number(r, "loop", 4096));
    const std::string wave = recipe_text(r, "wave", "saw");
    const int voices = static_cast<int>(recipe_number(r, "voices", 1));
    const int spread = static_cast<int>(recipe_number(r, "spread", 1));
    const double cutoff = recipe_number(r, "cutoff", 4000);
    const double resonance = recipe_number(r, "reso", 0);
    const double sub = recipe_number(r, "sub", 0);
    if (length < 16 || length > (1 << 20) || voices < 1 || voices > 16)
        return;  // no sound: refused by the caller
    const double wanted = note_frequency(base_note(r));
    int cycles = static_cast<int>(std::floor(wanted * length / s.rate + 0.5));
    if (sub > 0 && cycles % 2) ++cycles;  // the sub-octave needs an even count
    std::vector<double> table(static_cast<size_t>(length));
    for (int i = 0; i < length; ++i)
        table[static_cast<size_t>(i)] = sine_turns(static_cast<double>(i) / length);
    s.wave.assign(static_cast<size_t>(length), 0.0);
    const double nyquist = s.rate * 0.45;
    for (int v = 0; v < voices; ++v) {
        // Offsets 0, +1, -1, +2, -2, ... times the spread.
        const int step = (v + 1) / 2 * (v % 2 ? 1 : -1);
        const int64_t c = cycles + step * spread;
        const int64_t start =
            (static_cast<int64_t>(v) * 2731) % length;  // voices start out of phase
        for (int h = 1; static_cast<double>(h * c) * s.rate / length < nyquist; ++h) {
            const double a =
                harmonic(wave, h) *
                lowpass_gain(static_cast<double>(h * c) * s.rate / length, cutoff, resonance);
            if (a == 0.0) continue;
            for (int i = 0; i < length; ++i) {
                s.wave[static_cast<size_t>(i)] +=
                    a * table[static_cast<size_t>((h * c * (i + start)) % length)];
            }
        }
    }
    if (sub > 0) {
        for (int i = 0; i < length; ++i) {
            s.wave[static_cast<size_t>(i)] +=
                sub * voices * table[static_cast<size_t>((cycles / 2 * i) % length)];
        }
    }
    s.loop_start = 0;
    s.loop_length = length;
    s.pitch_ratio = static_cast<double>(cycles) * s.rate / length / wanted;
}

// Frequency modulation with whole cycle counts for carrier and modulator, looped:
// a bell or electric piano whose decay comes from the volume envelope.
void bell(const InstrumentRecipe& r, SynthSample& s) {
    const int length = static_cast<int>(recipe_number(r, "loop", 4096));
    const double ratio = recipe_number(r, "ratio", 3.5);
    const double index = recipe_number(r, "index", 1.0);
    const double shimmer = recipe_number(r, "shimmer", 0.4);
    if (length < 16 || length > (1 << 20)) return;  // no sound: refused by the caller
    const double wanted = note_frequency(base_note(r));
    int cycles = static_cast<int>(std::floor(wanted * length / s.rate + 0.5));
    if (cycles % 2) ++cycles;  // keeps cycles * 3.5 and the like whole
    const int64_t modulator = static_cast<int64_t>(std::floor(cycles * ratio + 0.5));
    s.wave.assign(static_cast<size_t>(length), 0.0);
    for (int i = 0; i < length; ++i) {
        const double t = static_cast<double>(i) / length;
        const double m = index * sine_turns(static_cast<double>(modulator) * t);
        s.wave[static_cast<size_t>(i)] =
            sine_turns(cycles * t + m / (2 * synth_pi)) +
            shimmer * sine_turns((cycles + 1) * t + m / (2 * synth_pi));
    }
    s.loop_start = 0;
    s.loop_length = length;
    s.pitch_ratio = static_cast<double>(cycles) * s.rate / length / wanted;
}

// A one-shot string: additive partials whose upper harmonics die faster.
void pluck(const InstrumentRecipe& r, SynthSample& s) {
    const std::string wave = recipe_text(r, "wave", "saw");
    const double tau = recipe_number(r, "decay", 250) / 1000.0;
    const double damping = recipe_number(r, "damp", 0.4);
    const double cutoff = recipe_number(r, "cutoff", 6000);
    const double f = note_frequency(base_note(r));
    const int n = static_cast<int>(recipe_number(r, "len", 400) * s.rate / 1000.0);
    if (n < 1 || n > s.rate * 10) return;  // no sound: refused by the caller
    s.wave.assign(static_cast<size_t>(n), 0.0);
    for (int h = 1; h * f < s.rate * 0.45; ++h) {
        const double a = harmonic(wave, h) * lowpass_gain(h * f, cutoff, 0);
        if (a == 0.0) continue;
        const double partial_tau = tau / (1.0 + damping * (h - 1));
        for (int i = 0; i < n; ++i) {
            const double t = i / s.rate;
            s.wave[static_cast<size_t>(i)] += a * decay(t, partial_tau) * sine_turns(h * f * t);
        }
    }
    const int attack = static_cast<int>(s.rate * 0.002);
    for (int i = 0; i < attack && i < n; ++i)
        s.wave[static_cast<size_t>(i)] *= static_cast<double>(i) / attack;
    const int tail = static_cast<int>(s.rate * 0.004);
    for (int i = 0; i < tail && i < n; ++i)
        s.wave[static_cast<size_t>(n - 1 - i)] *= static_cast<double>(i) / tail;
}

}  // namespace

bool synth_tonal(const InstrumentRecipe& r, SynthSample& s) {
    s.rate = rate_for(static_cast<int>(recipe_number(r, "rate", 12)));
    if (r.kind == "tone") tone(r, s);
    else if (r.kind == "bell") bell(r, s);
    else if (r.kind == "pluck") pluck(r, s);
    else return false;
    return true;
}
