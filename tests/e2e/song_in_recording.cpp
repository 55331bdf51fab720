#include "tests/e2e/song_in_recording.h"

#include <algorithm>
#include <unordered_map>

namespace {

// Where the song comes back bit for bit (256 frames) after sound that is not
// it: the first recording frame from j on, within two seconds, that starts a
// stretch of the song from half a second before song frame i to two seconds
// after. False when it does not.
bool song_comes_back(const std::vector<int16_t>& rec, const std::vector<int16_t>& song, int64_t j,
                     int64_t i, int64_t* rec_at, int64_t* song_at) {
    constexpr int64_t checked = 256;
    const auto frame = [](const std::vector<int16_t>& v, int64_t f) {
        return static_cast<uint32_t>(static_cast<uint16_t>(v[2 * f])) |
               static_cast<uint32_t>(static_cast<uint16_t>(v[2 * f + 1])) << 16;
    };
    const auto key = [&](const std::vector<int16_t>& v, int64_t f) {
        return uint64_t{frame(v, f)} | uint64_t{frame(v, f + 1)} << 32;
    };
    const auto song_frames = static_cast<int64_t>(song.size() / 2);
    const auto rec_frames = static_cast<int64_t>(rec.size() / 2);
    std::unordered_map<uint64_t, std::vector<int64_t>> starts;
    for (int64_t p = std::max<int64_t>(0, i - 22050);
         p < std::min(song_frames - checked, i + 2 * 44100); ++p) {
        const uint64_t k = key(song, p);
        if (k != 0) starts[k].push_back(p);
    }
    for (int64_t r = j; r < std::min(rec_frames - checked, j + 2 * 44100); ++r) {
        const auto found = starts.find(key(rec, r));
        if (found == starts.end()) continue;
        for (const int64_t p : found->second) {
            int64_t n = 0;
            while (n < checked && frame(rec, r + n) == frame(song, p + n)) ++n;
            if (n == checked) {
                *rec_at = r;
                *song_at = p;
                return true;
            }
        }
    }
    return false;
}

}  // namespace

SongInRecording find_song(const std::vector<int16_t>& rec, const std::vector<int16_t>& song) {
    SongInRecording s;
    const auto first_sound = [](const std::vector<int16_t>& v) {
        size_t i = 0;
        while (i < v.size() && v[i] == 0) ++i;
        return static_cast<int64_t>(i / 2);
    };
    const int64_t song_first = first_sound(song), rec_first = first_sound(rec);
    if (rec_first * 2 >= static_cast<int64_t>(rec.size()) || rec_first < song_first) return s;
    s.found = true;
    s.lead_frames = rec_first - song_first;
    const auto rec_frames = static_cast<int64_t>(rec.size() / 2),
               song_frames = static_cast<int64_t>(song.size() / 2);
    const auto same = [&](int64_t j, int64_t i) {
        return rec[2 * j] == song[2 * i] && rec[2 * j + 1] == song[2 * i + 1];
    };
    int64_t i = 0, j = s.lead_frames;
    while (i < song_frames && j < rec_frames) {
        if (same(j, i)) {
            ++i, ++j;
            continue;
        }
        // Silence here that the song does not have: how long, and does the
        // song go on after it from where it stopped?
        int64_t g = 0;
        while (j + g < rec_frames && rec[2 * (j + g)] == 0 && rec[2 * (j + g) + 1] == 0) ++g;
        if (j + g == rec_frames) break;  // the recording ends in silence: the stream stopped
        // Where the song goes on after the silence: where it stopped, or,
        // when sound was lost as well, up to two seconds further on.
        const auto resumes_at = [&](int64_t at) {
            const int64_t check =
                std::min<int64_t>(256, std::min(song_frames - at, rec_frames - j - g));
            if (check <= 0) return false;
            for (int64_t k = 0; k < check; ++k) {
                if (!same(j + g + k, at + k)) return false;
            }
            return true;
        };
        int64_t skipped = -1;
        for (int64_t at = i; at < std::min(song_frames, i + 2 * 44100) && skipped < 0; ++at) {
            if ((g > 0 || at > i) && resumes_at(at)) skipped = at - i;
        }
        if (skipped < 0) {
            int64_t rec_at = 0, song_at = 0;
            if (!song_comes_back(rec, song, j, i, &rec_at, &song_at)) {
                s.corrupt = true;
                s.corrupt_at = i;
                break;
            }
            s.gaps.push_back({i, j, rec_at - j, song_at - i, i <= song_first, true});
            s.frames_lost += std::max<int64_t>(0, song_at - i);
            i = song_at;
            j = rec_at;
            continue;
        }
        s.gaps.push_back({i, j, g, skipped, i <= song_first, false});
        s.frames_lost += skipped;
        i += skipped;
        j += g;
    }
    s.frames_matched = i;
    // Past the matched part the recording must be silent: sound after the
    // song stopped matching would be a fault too.
    for (int64_t k = j; k < rec_frames && !s.corrupt; ++k) {
        if (rec[2 * k] != 0 || rec[2 * k + 1] != 0) {
            s.corrupt = true;
            s.corrupt_at = i;
        }
    }
    return s;
}
