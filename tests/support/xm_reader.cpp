/*
 * Parses an XM module into an XmModule through one Cursor that holds the bytes, the read position
 * and the error string shared by every step. read_xm reads the fixed header and the order table,
 * then calls read_pattern for each pattern and read_instrument for each instrument, in file order,
 * because each part starts where the one before it ended. Each read is preceded by a need() check
 * on the bytes left, because the u8, u16 and u32 readers do no checks of their own. The header
 * sizes stored in the file decide where the next part begins, so bytes the reader does not use are
 * passed over.
 */
#include "tests/support/xm_reader.h"

#include <cstring>

namespace {

struct Cursor {
    const uint8_t* data;
    size_t size;
    size_t pos;
    std::string* error;

    // pos is tested against size first, so size - pos cannot wrap after a skip has moved pos past
    // the end.
    bool need(size_t n, const char* what) {
        if (pos > size || size - pos < n) {
            *error = std::string("truncated at ") + what;
            return false;
        }
        return true;
    }
    uint8_t u8() { return data[pos++]; }
    uint16_t u16() {
        // Little-endian: the bytes 0x34 0x12 give 0x1234.
        const uint16_t v = static_cast<uint16_t>(data[pos] | data[pos + 1] << 8);
        pos += 2;
        return v;
    }
    uint32_t u32() {
        const uint32_t v = u16();
        return v | static_cast<uint32_t>(u16()) << 16;
    }
    std::string text(size_t n) {
        std::string s(reinterpret_cast<const char*>(data + pos), n);
        pos += n;
        // Fields are zero-padded, so the text stops at the first zero byte; a field with no zero
        // byte is kept whole.
        const size_t end = s.find('\0');
        return end == std::string::npos ? s : s.substr(0, end);
    }
};

bool read_pattern(Cursor& c, uint16_t channels, XmPattern& p) {
    if (!c.need(4, "pattern header")) return false;
    // The stored length counts from its own first byte, so the data starts at start + header.
    const size_t start = c.pos;
    const uint32_t header = c.u32();
    // Nine bytes is the smallest header: the 4-byte length, the packing type, the row count and
    // the packed size.
    if (header < 9 || !c.need(header - 4, "pattern header")) {
        *c.error = "bad pattern header";
        return false;
    }
    c.u8();  // packing type, always 0
    p.rows = c.u16();
    const uint16_t packed = c.u16();
    // Skips any header bytes beyond the nine that were read.
    c.pos = start + header;
    if (p.rows < 1 || p.rows > 256) {
        *c.error = "pattern row count out of range";
        return false;
    }
    // Every cell starts empty, so a pattern with no packed data is made of empty rows.
    p.cells.assign(static_cast<size_t>(p.rows) * channels, XmCell{});
    if (packed == 0) return true;  // an empty pattern stores no data
    if (!c.need(packed, "pattern data")) return false;
    const size_t end = c.pos + packed;
    for (XmCell& cell : p.cells) {
        if (c.pos >= end) {
            *c.error = "pattern data shorter than its rows";
            return false;
        }
        const uint8_t first = c.u8();
        // Bit 7 set: the low bits say which fields follow; else a plain cell of five bytes.
        const uint8_t flags = first & 0x80 ? first : 0x1F;
        uint8_t* fields[5] = {&cell.note, &cell.instrument, &cell.volume, &cell.effect,
                              &cell.param};
        // In a plain cell the byte already read is the note, while in a packed cell it holds only
        // the flags.
        bool have_first = !(first & 0x80);
        for (int f = 0; f < 5; ++f) {
            if (!(flags & (1 << f))) continue;
            if (have_first) {
                *fields[f] = first;
                have_first = false;
                continue;
            }
            if (c.pos >= end) {
                *c.error = "pattern cell runs past the pattern data";
                return false;
            }
            *fields[f] = c.u8();
        }
    }
    // The packed size must be used up exactly, and leftover bytes mean that the cells and the size
    // disagree.
    if (c.pos != end) {
        *c.error = "pattern data longer than its rows";
        return false;
    }
    return true;
}

bool read_instrument(Cursor& c, XmInstrument& in) {
    // These 29 bytes cover the size, the 22-byte name, the type and the sample count that are read
    // next.
    if (!c.need(29, "instrument header")) return false;
    const size_t start = c.pos;
    const uint32_t header = c.u32();
    in.name = c.text(22);
    c.u8();  // type
    const uint16_t sample_count = c.u16();
    if (header < 29 || !c.need(header - 29, "instrument header")) {
        *c.error = "bad instrument header size";
        return false;
    }
    uint32_t sample_header = 40;
    if (sample_count > 0) {
        // With samples, the header also holds the sample header size, the note map, both envelopes
        // and the settings below, 241 bytes in all.
        if (header < 241) {
            *c.error = "instrument header too short for its samples";
            return false;
        }
        sample_header = c.u32();
        c.pos += 96;  // note-to-sample map
        XmEnvelopePoint points[12];
        // All 12 slots are read so the cursor passes the whole 48-byte volume envelope, but only
        // the first volume_points are kept.
        for (XmEnvelopePoint& p : points) {
            p.tick = c.u16();
            p.level = c.u16();
        }
        c.pos += 48;  // panning envelope
        const uint8_t volume_points = c.u8();
        c.u8();  // panning points
        in.volume_sustain = c.u8();
        c.pos += 5;  // volume loop, panning sustain and loop
        in.volume_type = c.u8();
        c.u8();      // panning type
        c.pos += 4;  // auto-vibrato
        in.fadeout = c.u16();
        if (volume_points > 12) {
            *c.error = "more than 12 envelope points";
            return false;
        }
        in.volume_envelope.assign(points, points + volume_points);
    }
    // Jumps to the end of the header as stored, past any reserved bytes.
    c.pos = start + header;
    // sample_header stays at 40 when there are no samples, so this check only catches a value
    // taken from the file.
    if (sample_header < 40) {
        *c.error = "bad sample header size";
        return false;
    }
    // All sample headers come first, then all sample data, in the same order.
    in.samples.resize(sample_count);
    for (XmSample& s : in.samples) {
        if (!c.need(sample_header, "sample header")) return false;
        const size_t sample_start = c.pos;
        s.length = c.u32();
        s.loop_start = c.u32();
        s.loop_length = c.u32();
        s.volume = c.u8();
        s.finetune = static_cast<int8_t>(c.u8());
        s.type = c.u8();
        s.panning = c.u8();
        s.relative_note = static_cast<int8_t>(c.u8());
        s.sixteen_bit = (s.type & 0x10) != 0;
        // Skips the header bytes that are not read, the 22-byte name among them.
        c.pos = sample_start + sample_header;
    }
    for (XmSample& s : in.samples) {
        if (!c.need(s.length, "sample data")) return false;
        // length counts bytes, so a 16-bit sample needs an even count.
        if (s.sixteen_bit && s.length % 2) {
            *c.error = "16-bit sample of odd byte length";
            return false;
        }
        // Each stored value is a difference from the previous one, and the running sum wraps to
        // the sample width: the 8-bit deltas 100 and 100 give 100, then -56.
        int value = 0;
        if (s.sixteen_bit) {
            for (uint32_t i = 0; i < s.length / 2; ++i) {
                value = static_cast<int16_t>(value + static_cast<int16_t>(c.u16()));
                s.pcm.push_back(static_cast<int16_t>(value));
            }
        } else {
            for (uint32_t i = 0; i < s.length; ++i) {
                value = static_cast<int8_t>(value + static_cast<int8_t>(c.u8()));
                s.pcm.push_back(static_cast<int16_t>(value));
            }
        }
    }
    return true;
}

}  // namespace

bool read_xm(const uint8_t* data, size_t size, XmModule& out, std::string& error) {
    out = XmModule{};
    Cursor c{data, size, 0, &error};
    // 80 bytes reach to the end of the eight 16-bit counts: 64 bytes up to and including the
    // header size, plus 16.
    if (!c.need(60 + 20, "header")) return false;
    if (std::memcmp(data, "Extended Module: ", 17) != 0) {
        error = "no \"Extended Module: \" signature";
        return false;
    }
    c.pos = 17;
    out.title = c.text(20);
    if (c.u8() != 0x1A) {
        error = "no 0x1A after the title";
        return false;
    }
    c.pos += 20;  // tracker name
    out.version = c.u16();
    // The size counts from this field, so patterns start at header_start + header; the tiny
    // module's 276 is 4 + 16 + 256.
    const size_t header_start = c.pos;
    const uint32_t header = c.u32();
    if (header < 20 || !c.need(header - 4, "header")) {
        error = "bad header size";
        return false;
    }
    out.song_length = c.u16();
    out.restart = c.u16();
    out.channels = c.u16();
    out.pattern_count = c.u16();
    out.instrument_count = c.u16();
    out.flags = c.u16();
    out.speed = c.u16();
    out.tempo = c.u16();
    // The order table fills what follows the 20 fixed bytes, up to 256 entries, and song_length
    // may not exceed it, so the orders lie inside the header already checked.
    const size_t table = header - 20 < 256 ? header - 20 : 256;
    if (out.song_length > table || out.channels == 0 || out.channels > 64 ||
        out.pattern_count > 256 || out.instrument_count > 128) {
        error = "header counts out of range";
        return false;
    }
    out.orders.assign(data + c.pos, data + c.pos + out.song_length);
    c.pos = header_start + header;
    out.patterns.resize(out.pattern_count);
    for (XmPattern& p : out.patterns) {
        if (!read_pattern(c, out.channels, p)) return false;
    }
    out.instruments.resize(out.instrument_count);
    for (XmInstrument& in : out.instruments) {
        if (!read_instrument(c, in)) return false;
    }
    out.bytes_read = c.pos;
    return true;
}
