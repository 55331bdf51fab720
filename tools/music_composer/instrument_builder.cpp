/*
 * Turns one instrument recipe into a module instrument. It synthesises a wave with synth_tonal for
 * tone, bell and pluck, or with synth_drum for any other kind, and rejects output that is
 * non-finite or silent. It then scales the wave so its largest magnitude reaches the "peak"
 * fraction of 8- or 16-bit full scale and rounds it to integers. The relative note and finetune
 * come from "rate", the base note and the pitch ratio the synthesis reports, and the envelope and
 * vibrato are read from text parameters. Any failure prints the instrument's number and name and
 * returns false, leaving `out` partly filled.
 */
#include "instrument_builder.h"

#include <cmath>
#include <cstdio>
#include <sstream>

#include "synth.h"
#include "synth_math.h"

namespace {

// Works like parse_note_name in the score parser: octave * 12 + semitone index + 1, so "A-4" gives
// 4*12 + 9 + 1 = 58. Any name that does not match, including one of the wrong length, yields 49,
// the value for C-4.
int parse_base_note(const std::string& name) {
    static const char names[] = "CCDDEFFGGAAB";
    static const char sharps[] = "-#-#--#-#-#-";
    for (int i = 0; i < 12 && name.size() == 3; ++i) {
        if (name[0] == names[i] && name[1] == sharps[i] && name[2] >= '0' && name[2] <= '7') {
            return (name[2] - '0') * 12 + i + 1;
        }
    }
    return 49;
}

// "0:0,2:64,20:40" -> envelope points (tick:level).
bool parse_envelope(const std::string& text, std::vector<ComposedEnvelopePoint>& points) {
    // Points are appended to `points`, so the ordering and count checks below also cover anything
    // already in it.
    std::istringstream in(text);
    std::string item;
    while (std::getline(in, item, ',')) {
        unsigned tick = 0, level = 0;
        if (std::sscanf(item.c_str(), "%u:%u", &tick, &level) != 2 || level > 64 || tick > 0xFFFF)
            return false;
        // Ticks must strictly increase, so a repeated tick such as "0:0,0:64" is rejected.
        if (!points.empty() && tick <= points.back().tick) return false;
        points.push_back(
            ComposedEnvelopePoint{static_cast<uint16_t>(tick), static_cast<uint16_t>(level)});
    }
    // At least one point, at most 12, and the first must sit at tick 0.
    return !points.empty() && points.size() <= 12 && points.front().tick == 0;
}

// Exact operations only (floor of a sum), so the result is the same everywhere.
long round_half_up(double x) { return static_cast<long>(std::floor(x + 0.5)); }

}  // namespace

bool build_instrument(const InstrumentRecipe& r, ComposedInstrument& out) {
    SynthSample s;
    // A false return from either synthesiser is reported as an unknown kind.
    const bool pitched = r.kind == "tone" || r.kind == "bell" || r.kind == "pluck";
    if (!(pitched ? synth_tonal(r, s) : synth_drum(r, s))) {
        std::fprintf(stderr, "instrument %d '%s': unknown kind '%s'\n", r.number, r.name.c_str(),
                     r.kind.c_str());
        return false;
    }
    out.name = r.name;
    // Any "bits" value other than 8 selects 16-bit samples.
    out.sixteen_bit = recipe_number(r, "bits", 16) != 8;
    double peak = 0;
    for (double v : s.wave) {
        if (!std::isfinite(v)) {
            std::fprintf(stderr, "instrument %d '%s': the synthesis diverged\n", r.number,
                         r.name.c_str());
            return false;
        }
        peak = std::fabs(v) > peak ? std::fabs(v) : peak;
    }
    // A peak of 0 means every value was zero, and dividing by it below would not give a finite
    // scale.
    if (peak == 0 || s.wave.empty()) {
        std::fprintf(stderr, "instrument %d '%s': the recipe makes no sound\n", r.number,
                     r.name.c_str());
        return false;
    }
    const double full = out.sixteen_bit ? 32767.0 : 127.0;
    // Example: 16-bit, peak 0.98, wave peak 2.0 gives scale = 32767 * 0.98 / 2 ≈ 16055.8, so the
    // loudest sample becomes round(32111.66) = 32112. Eight-bit values stay within ±127 inside the
    // int16_t buffer.
    const double scale = full * recipe_number(r, "peak", 0.98) / peak;
    out.pcm.reserve(s.wave.size());
    for (double v : s.wave) out.pcm.push_back(static_cast<int16_t>(round_half_up(v * scale)));
    out.loop_start = static_cast<uint32_t>(s.loop_start);
    out.loop_length = static_cast<uint32_t>(s.loop_length);
    out.volume = static_cast<uint8_t>(recipe_number(r, "vol", 64));
    out.panning = static_cast<uint8_t>(recipe_number(r, "pan", 128));

    // The sample was made at 8363 * 2^(rate/12) Hz, which note C-4 plays
    // back with relative note `rate`. A pitched sample holds its base note,
    // so the base note must play at that rate: shift by (C-4 - base), and by
    // the bend that whole loop cycles gave the pitch.
    const int rate = static_cast<int>(recipe_number(r, "rate", 12));
    double shift = rate;
    if (pitched) {
        // Example: base "A-4" (58) with rate 12 gives shift = 12 + 49 - 58 = 3 before the bend
        // correction.
        shift += 49 - parse_base_note(recipe_text(r, "base", "C-4"));
        // A pitch ratio of 1.01 subtracts 12 * log2(1.01) ≈ 0.172, so the shift of 3 becomes ≈
        // 2.828.
        shift -= 12.0 * log2_own(s.pitch_ratio);
    }
    long relative = round_half_up(shift);
    // Finetune is the remainder after rounding, in 1/128 semitone: 2.828 gives relative 3 and fine
    // round(-0.172 * 128) = -22.
    long fine = round_half_up((shift - static_cast<double>(relative)) * 128.0);
    if (fine > 127) {
        fine -= 128;
        ++relative;
    }
    // The relative note must lie within -96..95, or the instrument is rejected.
    if (relative < -96 || relative > 95) {
        std::fprintf(stderr, "instrument %d '%s': pitch out of range\n", r.number, r.name.c_str());
        return false;
    }
    out.relative_note = static_cast<int8_t>(relative);
    out.finetune = static_cast<int8_t>(fine);

    const std::string envelope = recipe_text(r, "env", "");
    if (!envelope.empty() && !parse_envelope(envelope, out.envelope)) {
        std::fprintf(stderr, "instrument %d '%s': bad envelope '%s'\n", r.number, r.name.c_str(),
                     envelope.c_str());
        return false;
    }
    out.sustain_point = static_cast<int>(recipe_number(r, "sustain", -1));
    // A sustain index past the last envelope point, including any index when there is no envelope,
    // becomes -1.
    if (out.sustain_point >= static_cast<int>(out.envelope.size())) out.sustain_point = -1;
    out.fadeout = static_cast<uint16_t>(recipe_number(r, "fade", 0));
    const std::string vibrato = recipe_text(r, "vib", "");
    if (!vibrato.empty()) {
        // "vib" must hold exactly four comma-separated numbers: type 0..3, sweep 0..255, depth
        // 0..15 and speed 0..63, with speed stored as the vibrato rate. Without "vib", the vibrato
        // fields keep whatever `out` already held.
        unsigned type = 0, sweep = 0, depth = 0, speed = 0;
        if (std::sscanf(vibrato.c_str(), "%u,%u,%u,%u", &type, &sweep, &depth, &speed) != 4 ||
            type > 3 || sweep > 255 || depth > 15 || speed > 63) {
            std::fprintf(stderr, "instrument %d '%s': bad vibrato '%s'\n", r.number, r.name.c_str(),
                         vibrato.c_str());
            return false;
        }
        out.vibrato_type = static_cast<uint8_t>(type);
        out.vibrato_sweep = static_cast<uint8_t>(sweep);
        out.vibrato_depth = static_cast<uint8_t>(depth);
        out.vibrato_rate = static_cast<uint8_t>(speed);
    }
    return true;
}
