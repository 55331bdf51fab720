#include "tests/support/tiny_xm.h"

#include <cstring>

namespace {

constexpr int channel_count = 2;
constexpr int rows_per_pattern = 64;
constexpr int sample_length = 1600;
constexpr uint8_t beat_note = 49;  // C-5: the sample at its own rate
constexpr uint8_t bass_note = 37;  // C-4

void put8(std::vector<uint8_t>& out, uint32_t v) { out.push_back(static_cast<uint8_t>(v)); }
void put16(std::vector<uint8_t>& out, uint32_t v) {
    put8(out, v);
    put8(out, v >> 8);
}
void put32(std::vector<uint8_t>& out, uint32_t v) {
    put16(out, v);
    put16(out, v >> 16);
}
// A text field of fixed width, padded with zeros (or spaces where FT2 pads so).
void put_text(std::vector<uint8_t>& out, const char* text, size_t width, uint8_t pad = 0) {
    const size_t n = std::strlen(text);
    for (size_t i = 0; i < width; ++i) out.push_back(i < n ? static_cast<uint8_t>(text[i]) : pad);
}

void put_pattern(std::vector<uint8_t>& out) {
    std::vector<uint8_t> cells;
    for (int row = 0; row < rows_per_pattern; ++row) {
        for (int channel = 0; channel < channel_count; ++channel) {
            const bool beat = channel == 0 && (row & 7) == 4;
            const bool bass = channel == 1 && row == 0;
            if (beat || bass) {
                // Unpacked cell: note, instrument, volume column, effect, parameter.
                put8(cells, beat ? beat_note : bass_note);
                put8(cells, 1);
                put8(cells, 0);
                put8(cells, 0);
                put8(cells, 0);
            } else {
                put8(cells, 0x80);  // packed cell with nothing in it
            }
        }
    }
    put32(out, 9);  // pattern header length
    put8(out, 0);   // packing type
    put16(out, rows_per_pattern);
    put16(out, static_cast<uint32_t>(cells.size()));
    out.insert(out.end(), cells.begin(), cells.end());
}

// A decaying noise burst from a fixed linear congruential sequence: the same
// bytes on every machine.
void put_instrument(std::vector<uint8_t>& out) {
    put32(out, 263);  // instrument header size, as FT2 writes it
    put_text(out, "strike", 22);
    put8(out, 0);                               // type
    put16(out, 1);                              // samples
    put32(out, 40);                             // sample header size
    for (int i = 0; i < 96; ++i) put8(out, 0);  // every note plays sample 0
    for (int i = 0; i < 48; ++i) put8(out, 0);  // volume envelope points
    for (int i = 0; i < 48; ++i) put8(out, 0);  // panning envelope points
    for (int i = 0; i < 8; ++i) put8(out, 0);   // envelope counts, sustain and loops
    put8(out, 0);                               // volume envelope off
    put8(out, 0);                               // panning envelope off
    for (int i = 0; i < 4; ++i) put8(out, 0);   // vibrato
    put16(out, 0);                              // fade-out
    for (int i = 0; i < 22; ++i) put8(out, 0);  // reserved

    put32(out, sample_length);
    put32(out, 0);   // loop start
    put32(out, 0);   // loop length
    put8(out, 64);   // volume
    put8(out, 0);    // finetune
    put8(out, 0);    // 8-bit, no loop
    put8(out, 128);  // panning, centre
    put8(out, 0);    // relative note
    put8(out, 0);    // reserved
    put_text(out, "noise", 22);

    uint32_t seed = 12345;
    int8_t previous = 0;
    for (int i = 0; i < sample_length; ++i) {
        seed = seed * 1103515245u + 12345u;
        const int noise = static_cast<int>((seed >> 16) & 0xFF) - 128;
        const int envelope = sample_length - i;
        const auto value = static_cast<int8_t>(noise * envelope / sample_length);
        // Sample bytes are stored as differences from the previous one.
        put8(out, static_cast<uint8_t>(static_cast<int8_t>(value - previous)));
        previous = value;
    }
}

}  // namespace

std::vector<uint8_t> build_tiny_xm(const TinyXmOptions& options) {
    std::vector<uint8_t> out;
    put_text(out, "Extended Module: ", 17);
    put_text(out, "tiny test module", 20);
    put8(out, 0x1A);
    put_text(out, "FastTracker v2.00", 20, ' ');
    put16(out, 0x0104);
    put32(out, 276);  // header size from here on, order table included
    put16(out, static_cast<uint32_t>(options.order_count));
    put16(out, 0);  // restart position
    put16(out, channel_count);
    put16(out, static_cast<uint32_t>(options.pattern_count));
    put16(out, 1);    // instruments
    put16(out, 1);    // linear frequency table
    put16(out, 6);    // speed
    put16(out, 125);  // tempo
    for (int i = 0; i < 256; ++i) {
        put8(out, i < options.order_count ? static_cast<uint32_t>(i % options.pattern_count) : 0);
    }
    for (int p = 0; p < options.pattern_count; ++p) put_pattern(out);
    put_instrument(out);
    return out;
}
