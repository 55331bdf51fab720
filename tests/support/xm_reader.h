#pragma once
// A small reader of FastTracker 2 extended modules for the tests: header,
// order table, packed patterns, instrument and sample headers, and the
// delta-decoded sample data. It checks every size against the bytes it has
// and reports the first thing it cannot read.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

struct XmCell {
    uint8_t note = 0;        // 0 none, 1..96, 97 key off
    uint8_t instrument = 0;  // 0 none
    uint8_t volume = 0;      // volume column byte, 0 none
    uint8_t effect = 0;
    uint8_t param = 0;
};

struct XmPattern {
    uint16_t rows = 0;
    std::vector<XmCell> cells;  // rows x channels, row after row
    const XmCell& at(int row, int channel, int channels) const {
        return cells[static_cast<size_t>(row * channels + channel)];
    }
};

struct XmSample {
    uint32_t length = 0, loop_start = 0, loop_length = 0;  // in bytes, as stored
    uint8_t volume = 0, type = 0, panning = 0;
    int8_t finetune = 0, relative_note = 0;
    bool sixteen_bit = false;
    std::vector<int16_t> pcm;  // decoded values (8-bit samples in -128..127)
};

struct XmEnvelopePoint {
    uint16_t tick, level;
};

struct XmInstrument {
    std::string name;
    std::vector<XmSample> samples;
    std::vector<XmEnvelopePoint> volume_envelope;  // the points in use
    uint8_t volume_type = 0, volume_sustain = 0;
    uint16_t fadeout = 0;
};

struct XmModule {
    std::string title;
    uint16_t version = 0;
    uint16_t song_length = 0, restart = 0, channels = 0, pattern_count = 0, instrument_count = 0;
    uint16_t flags = 0, speed = 0, tempo = 0;
    std::vector<uint8_t> orders;  // the first song_length entries
    std::vector<XmPattern> patterns;
    std::vector<XmInstrument> instruments;
    size_t bytes_read = 0;  // where the last sample's data ended
};

// Reads the module; on failure returns false and says why in `error`.
bool read_xm(const uint8_t* data, size_t size, XmModule& out, std::string& error);
