#pragma once
// Where the song lies in the recording and how it came through: compared
// sample for sample with the offline render, a stretch of silence the render
// does not have is a gap (the stream ran dry and then went on where it had
// stopped). A stretch of other sound after which the song comes back bit for
// bit within two seconds (a server that stalled may play out or fade what it
// held) is an altered gap, judged as a gap; anything else that differs is a
// fault.
#include <cstdint>
#include <vector>

struct SongInRecording {
    bool found = false;
    int64_t lead_frames = 0;     // recording frames before the song's first frame
    int64_t frames_matched = 0;  // song frames that came through
    int64_t frames_lost = 0;     // song frames skipped over
    bool corrupt = false;        // a difference that is no gap
    int64_t corrupt_at = -1;     // song frame of the first such difference
    struct Gap {
        int64_t song_frame;  // the song frame the silence came before
        int64_t recording_frame;
        int64_t frames;
        int64_t frames_lost;  // song frames that never came through
        bool at_start;        // before any of the song's sound was heard
        bool altered;         // other sound, not silence, before the song came back
    };
    std::vector<Gap> gaps;
};

// The song (the offline render, interleaved stereo) in a recording of the sink.
SongInRecording find_song(const std::vector<int16_t>& rec, const std::vector<int16_t>& song);
