#include "xm_writer.h"

namespace {

void put8(std::vector<uint8_t>& out, uint32_t v) { out.push_back(static_cast<uint8_t>(v)); }
void put16(std::vector<uint8_t>& out, uint32_t v) {
    put8(out, v & 0xFF);
    put8(out, (v >> 8) & 0xFF);
}
void put32(std::vector<uint8_t>& out, uint32_t v) {
    put16(out, v & 0xFFFF);
    put16(out, v >> 16);
}
// A fixed-size text field, padded with zero bytes (the module's names are content only).
void put_text(std::vector<uint8_t>& out, const std::string& text, size_t size) {
    for (size_t i = 0; i < size; ++i)
        put8(out, i < text.size() ? static_cast<uint8_t>(text[i]) : 0);
}

void write_instrument(std::vector<uint8_t>& out, const ComposedInstrument& in) {
    put32(out, 263);  // instrument header size, as FT2 writes it
    put_text(out, in.name, 22);
    put8(out, 0);                               // type
    put16(out, 1);                              // one sample
    put32(out, 40);                             // sample header size
    for (int i = 0; i < 96; ++i) put8(out, 0);  // every note plays sample 0
    for (size_t i = 0; i < 12; ++i) {
        put16(out, i < in.envelope.size() ? in.envelope[i].tick : 0);
        put16(out, i < in.envelope.size() ? in.envelope[i].level : 0);
    }
    for (int i = 0; i < 12; ++i) put32(out, 0);  // panning envelope, unused
    put8(out, static_cast<uint32_t>(in.envelope.size()));
    put8(out, 0);
    put8(out, in.sustain_point >= 0 ? static_cast<uint32_t>(in.sustain_point) : 0);
    put8(out, 0);  // volume loop start
    put8(out, 0);  // volume loop end
    put8(out, 0);  // panning sustain
    put8(out, 0);  // panning loop start
    put8(out, 0);  // panning loop end
    uint32_t volume_type = 0;
    if (!in.envelope.empty()) volume_type |= 1;
    if (!in.envelope.empty() && in.sustain_point >= 0) volume_type |= 2;
    put8(out, volume_type);
    put8(out, 0);  // panning envelope off
    put8(out, in.vibrato_type);
    put8(out, in.vibrato_sweep);
    put8(out, in.vibrato_depth);
    put8(out, in.vibrato_rate);
    put16(out, in.fadeout);
    for (int i = 0; i < 22; ++i) put8(out, 0);  // reserved, up to the 263 bytes

    const uint32_t width = in.sixteen_bit ? 2 : 1;
    put32(out, static_cast<uint32_t>(in.pcm.size()) * width);
    put32(out, in.loop_start * width);
    put32(out, in.loop_length * width);
    put8(out, in.volume);
    put8(out, static_cast<uint8_t>(in.finetune));
    put8(out, (in.loop_length ? 1u : 0u) | (in.sixteen_bit ? 0x10u : 0u));
    put8(out, in.panning);
    put8(out, static_cast<uint8_t>(in.relative_note));
    put8(out, 0);  // reserved
    put_text(out, in.name, 22);

    // Sample data as differences from the previous sample, wrapping.
    int previous = 0;
    for (int16_t v : in.pcm) {
        const int delta = v - previous;
        previous = v;
        if (in.sixteen_bit) put16(out, static_cast<uint16_t>(delta));
        else put8(out, static_cast<uint8_t>(delta));
    }
}

}  // namespace

std::vector<uint8_t> pack_pattern(const Pattern& pattern) {
    std::vector<uint8_t> data;
    for (int row = 0; row < score_rows; ++row) {
        for (int ch = 0; ch < score_channels; ++ch) {
            const Cell& c = pattern.cells[row][ch];
            uint8_t flags = 0x80;
            if (c.note) flags |= 0x01;
            if (c.instrument) flags |= 0x02;
            if (c.volume) flags |= 0x04;
            if (c.effect) flags |= 0x08;
            if (c.param) flags |= 0x10;
            if (flags == 0x9F) {
                // Every field present: the plain five bytes are as short.
                data.insert(data.end(), {c.note, c.instrument, c.volume, c.effect, c.param});
                continue;
            }
            data.push_back(flags);
            if (c.note) data.push_back(c.note);
            if (c.instrument) data.push_back(c.instrument);
            if (c.volume) data.push_back(c.volume);
            if (c.effect) data.push_back(c.effect);
            if (c.param) data.push_back(c.param);
        }
    }
    return data;
}

std::vector<uint8_t> write_xm(const Score& score,
                              const std::vector<ComposedInstrument>& instruments) {
    std::vector<uint8_t> out;
    put_text(out, "Extended Module: ", 17);
    put_text(out, score.title, 20);
    put8(out, 0x1A);
    put_text(out, "quorvel composer", 20);
    put16(out, 0x0104);
    put32(out, 276);  // header size, counted from this field
    put16(out, static_cast<uint32_t>(score.orders.size()));
    put16(out, 0);  // restart position
    put16(out, score_channels);
    put16(out, static_cast<uint32_t>(score.patterns.size()));
    put16(out, static_cast<uint32_t>(instruments.size()));
    put16(out, 1);    // linear frequency table
    put16(out, 6);    // speed: ticks per row
    put16(out, 125);  // tempo in BPM
    for (size_t i = 0; i < 256; ++i)
        put8(out, i < score.orders.size() ? static_cast<uint32_t>(score.orders[i]) : 0);

    for (const Pattern& p : score.patterns) {
        const std::vector<uint8_t> packed = pack_pattern(p);
        put32(out, 9);  // pattern header size
        put8(out, 0);   // packing type
        put16(out, score_rows);
        put16(out, static_cast<uint32_t>(packed.size()));
        out.insert(out.end(), packed.begin(), packed.end());
    }
    for (const ComposedInstrument& in : instruments) write_instrument(out, in);
    return out;
}
