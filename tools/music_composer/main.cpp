// music_composer OUTPUT.xm SCORE...
// Reads the score files, synthesises every instrument and writes the module.
// The same score gives the same bytes on every x86-64 machine.
#include <cstdio>
#include <string>
#include <vector>

#include "instrument_builder.h"
#include "pace_check.h"
#include "score.h"
#include "xm_writer.h"

int main(int argc, char** argv) {
    if (argc < 3) {
        std::fprintf(stderr, "usage: music_composer OUTPUT.xm SCORE...\n");
        return 2;
    }
    const std::vector<std::string> paths(argv + 2, argv + argc);
    Score score;
    if (!parse_score(paths, score) || !check_pace(score)) return 1;
    std::vector<ComposedInstrument> instruments(score.instruments.size());
    for (size_t i = 0; i < score.instruments.size(); ++i) {
        if (!build_instrument(score.instruments[i], instruments[i])) return 1;
    }
    const std::vector<uint8_t> bytes = write_xm(score, instruments);
    FILE* f = std::fopen(argv[1], "wb");
    if (!f) {
        std::fprintf(stderr, "%s: cannot write\n", argv[1]);
        return 1;
    }
    const bool written = std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
    if (std::fclose(f) != 0 || !written) {
        std::fprintf(stderr, "%s: write failed\n", argv[1]);
        std::remove(argv[1]);
        return 1;
    }
    return 0;
}
