#include "synth.h"

#include <algorithm>

#include "synth_math.h"

namespace {

// Up to ten seconds; anything else gives no samples, which the caller refuses.
int sample_count(const InstrumentRecipe& r, double rate) {
    const double ms = recipe_number(r, "len", 200);
    return ms > 0 && ms <= 10000 ? static_cast<int>(ms * rate / 1000.0) : 0;
}

// A short linear fade at the end so that a one-shot never stops on a step.
void fade_tail(std::vector<double>& wave, double rate) {
    const size_t n = static_cast<size_t>(rate * 0.004);
    for (size_t i = 0; i < n && i < wave.size(); ++i) {
        wave[wave.size() - 1 - i] *= static_cast<double>(i) / static_cast<double>(n);
    }
}

// A sine whose pitch falls from f0 to f1, with a click of filtered noise at
// the start and a soft-clipping drive: kick drums, toms and laser zaps.
void kick(const InstrumentRecipe& r, SynthSample& s) {
    const double f0 = recipe_number(r, "f0", 160), f1 = recipe_number(r, "f1", 45);
    const double pitch_tau = recipe_number(r, "pitch", 30) / 1000.0;
    const double amp_tau = recipe_number(r, "decay", 120) / 1000.0;
    const double click = recipe_number(r, "click", 0.3);
    const double drive = recipe_number(r, "drive", 1.5);
    Noise noise = noise_seeded(static_cast<uint32_t>(r.number) * 2654435761u);
    Svf click_filter;
    double phase = 0;
    const int n = sample_count(r, s.rate);
    for (int i = 0; i < n; ++i) {
        const double t = i / s.rate;
        const double f = f1 + (f0 - f1) * decay(t, pitch_tau);
        phase += f / s.rate;
        const double body = sine_turns(phase) * decay(t, amp_tau);
        const double tick =
            svf_step(click_filter, noise_next(noise), 3000, 0.8, s.rate).low * decay(t, 0.0015);
        s.wave.push_back(soft_clip(drive * (body + click * tick)) / soft_clip(drive));
    }
    fade_tail(s.wave, s.rate);
}

// Two damped tones for the shell and band-passed noise for the wires.
void snare(const InstrumentRecipe& r, SynthSample& s) {
    const double tone = recipe_number(r, "tone", 185);
    const double tone_tau = recipe_number(r, "tone_decay", 40) / 1000.0;
    const double noise_tau = recipe_number(r, "noise_decay", 70) / 1000.0;
    const double mix = recipe_number(r, "noise", 0.7);
    const double centre = recipe_number(r, "band", 4000);
    Noise noise = noise_seeded(static_cast<uint32_t>(r.number) * 2654435761u);
    Svf wires;
    const int n = sample_count(r, s.rate);
    for (int i = 0; i < n; ++i) {
        const double t = i / s.rate;
        const double shell =
            (sine_turns(tone * t) + 0.6 * sine_turns(tone * 1.63 * t)) * decay(t, tone_tau);
        const SvfOut w = svf_step(wires, noise_next(noise), centre, 0.9, s.rate);
        const double hiss = (w.band + 0.5 * w.high) * decay(t, noise_tau);
        const double attack = t < 0.001 ? t / 0.001 : 1.0;
        s.wave.push_back(attack * ((1.0 - mix) * shell + mix * hiss));
    }
    fade_tail(s.wave, s.rate);
}

// Several quick bursts of band-passed noise and a short room tail: a hand clap.
void clap(const InstrumentRecipe& r, SynthSample& s) {
    const int bursts = static_cast<int>(recipe_number(r, "bursts", 4));
    const double spacing = recipe_number(r, "spacing", 9) / 1000.0;
    const double tau = recipe_number(r, "decay", 90) / 1000.0;
    const double centre = recipe_number(r, "band", 1200);
    Noise noise = noise_seeded(static_cast<uint32_t>(r.number) * 2654435761u);
    Svf band;
    const int n = sample_count(r, s.rate);
    for (int i = 0; i < n; ++i) {
        const double t = i / s.rate;
        double env = 0;
        for (int b = 0; b < bursts; ++b) {
            const double since = t - b * spacing;
            if (since < 0) break;
            const double level = b + 1 == bursts ? decay(since, tau) : decay(since, 0.006);
            if (level > env) env = level;
        }
        const SvfOut f = svf_step(band, noise_next(noise), centre, 0.7, s.rate);
        s.wave.push_back(env * (f.band + 0.25 * f.high));
    }
    fade_tail(s.wave, s.rate);
}

// Six detuned square waves at inharmonic ratios plus noise, high-passed:
// closed and open hi-hats, and with a long decay a crash cymbal.
void metal(const InstrumentRecipe& r, SynthSample& s) {
    static const double ratios[6] = {1.0, 1.4826, 1.8003, 2.5461, 2.6304, 3.8966};
    const double base = recipe_number(r, "metal_base", 410);
    const double noise_mix = recipe_number(r, "noise", 0.5);
    const double tau = recipe_number(r, "decay", 40) / 1000.0;
    const double cutoff = recipe_number(r, "hp", 7000);
    Noise noise = noise_seeded(static_cast<uint32_t>(r.number) * 2654435761u);
    Svf hp1, hp2;
    const int n = sample_count(r, s.rate);
    for (int i = 0; i < n; ++i) {
        const double t = i / s.rate;
        double squares = 0;
        for (double ratio : ratios) squares += sine_turns(base * ratio * t) >= 0 ? 1.0 : -1.0;
        const double raw = (1.0 - noise_mix) * squares / 6.0 + noise_mix * noise_next(noise);
        const double high =
            svf_step(hp2, svf_step(hp1, raw, cutoff, 1.2, s.rate).high, cutoff, 1.2, s.rate).high;
        const double attack = t < 0.0005 ? t / 0.0005 : 1.0;
        s.wave.push_back(attack * high * decay(t, tau));
    }
    fade_tail(s.wave, s.rate);
}

// Looped filtered noise: risers and sweeps are played from it with pitch
// slides, so the loop is taken after the filters have settled.
void noise_loop(const InstrumentRecipe& r, SynthSample& s) {
    const double lp = recipe_number(r, "lp", 6000), hp = recipe_number(r, "hp", 200);
    Noise noise = noise_seeded(static_cast<uint32_t>(r.number) * 2654435761u);
    Svf low, high;
    const int n = sample_count(r, s.rate);
    if (n < 1) return;  // no sound: refused by the caller
    std::vector<double> first_pass;
    for (int i = 0; i < 2 * n; ++i) {
        const double x = svf_step(low, noise_next(noise), lp, 1.0, s.rate).low;
        const double y = svf_step(high, x, hp, 1.0, s.rate).high;
        (i < n ? first_pass : s.wave).push_back(y);
    }
    // Cross-fade the loop's end into the noise that led up to its start, so
    // that the jump back to the start continues the signal without a step.
    // 20 ms, or the whole loop when it is shorter than that.
    const int blend = std::min(static_cast<int>(s.rate * 0.02), n);
    for (int i = 0; i < blend; ++i) {
        const double w = static_cast<double>(i + 1) / blend;
        const int at = n - blend + i;
        double& tail = s.wave[static_cast<size_t>(at)];
        tail = tail * (1.0 - w) + first_pass[static_cast<size_t>(at)] * w;
    }
    s.loop_start = 0;
    s.loop_length = n;
}

}  // namespace

bool synth_drum(const InstrumentRecipe& r, SynthSample& s) {
    s.rate = rate_for(static_cast<int>(recipe_number(r, "rate", 12)));
    if (r.kind == "kick") kick(r, s);
    else if (r.kind == "snare") snare(r, s);
    else if (r.kind == "clap") clap(r, s);
    else if (r.kind == "metal") metal(r, s);
    else if (r.kind == "noise") noise_loop(r, s);
    else return false;
    return true;
}
