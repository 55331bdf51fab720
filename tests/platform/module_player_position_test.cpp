// The clock that maps time to the frame being heard, and the chunk log that
// maps a frame to the song position mixed into it.
#include <gtest/gtest.h>

#include "platform/audio_position.h"

namespace {

constexpr uint32_t rate = 44100;
constexpr int64_t ms = 1000000;  // nanoseconds

uint32_t word(uint32_t order, uint32_t row) { return order | (row << 16); }

AudioPositionLog log_;

// The song's rows at 5,292 frames (18 chunks) each, logged chunk by chunk as
// the audio thread logs them: the word after chunk k is the row holding it.
// Chunks before first_chunk count as logged earlier (and gone from the ring).
void log_rows(AudioPositionLog* log, uint64_t chunks, uint64_t first_chunk = 0) {
    for (uint64_t k = first_chunk; k < first_chunk + chunks; ++k) {
        const uint32_t row = static_cast<uint32_t>(k / 18);
        audio_position_log_chunk(log, k, word(row / 64, row % 64));
    }
}

}  // namespace

TEST(AudioPosition, BeforeAnythingIsHeardTheStartPositionHolds) {
    audio_position_reset(&log_, word(19, 0), rate, 0);
    EXPECT_EQ(audio_position_heard_frame(&log_, 5 * ms, 0), -1);
    EXPECT_EQ(audio_position_now(&log_, 5 * ms, 0), word(19, 0));
    // Chunks mixed but nothing handed over yet: still nothing heard, however
    // far ahead the question looks.
    log_rows(&log_, 4);
    EXPECT_EQ(audio_position_now(&log_, 5 * ms, 0), word(19, 0));
    EXPECT_EQ(audio_position_now(&log_, 5 * ms, 80 * ms), word(19, 0));
}

TEST(AudioPosition, HeardFrameFollowsTheClockWithinTheLastBufferAndTheLead) {
    struct Case {
        int64_t latency;
        int64_t now_ns;
        int64_t lead_ns;
        int64_t heard;
    };
    // Buffer of 1,024 frames [2048, 3072) handed over at t = 100 ms.
    const Case cases[] = {
        {0, 100 * ms, 0, 2048},                  // just handed over: its first frame
        {0, 110 * ms, 0, 2048 + 441},            // 10 ms later: 441 frames on
        {0, 90 * ms, 0, 2048},                   // a clock read before the hand-over
        {0, 100 * ms + 23217000, 0, 3071},       // 1,023.9 frames' time
        {0, 200 * ms, 0, 3072},                  // a stalled device holds at the buffer's end
        {0, 100000 * ms, 0, 3072},               // however long the stall
        {1024, 110 * ms, 0, 2048 + 441 - 1024},  // a device that holds one more buffer
        {4096, 100 * ms, 0, -2048},              // nothing of the song heard yet
        // Looking ahead: the frame heard lead_ns later, past the buffer's end
        // into what is mixed after it.
        {0, 100 * ms, 80 * ms, 2048 + 3528},
        {0, 110 * ms, 80 * ms, 2048 + 441 + 3528},
        {0, 40 * ms, 80 * ms, 2048 + 882},  // asked before the hand-over, about after it
        {0, 20 * ms, 80 * ms, 2048},        // about a time before the hand-over
        {1024, 110 * ms, 80 * ms, 2048 + 441 + 3528 - 1024},
        // A stalled device: held one lead beyond the buffer's end.
        {0, 200 * ms, 80 * ms, 3072 + 3528},
        {0, 100000 * ms, 80 * ms, 3072 + 3528},
        {0, 110 * ms, -5 * ms, 2048 + 441},  // a negative lead counts as none
    };
    for (const Case& c : cases) {
        audio_position_reset(&log_, 0, rate, c.latency);
        audio_position_log_buffer(&log_, 2048, 1024, 100 * ms);
        EXPECT_EQ(audio_position_heard_frame(&log_, c.now_ns, c.lead_ns), c.heard)
            << "latency " << c.latency << " now " << c.now_ns << " lead " << c.lead_ns;
    }
}

TEST(AudioPosition, WordIsTheOneLoggedForTheChunkHoldingTheFrame) {
    struct Case {
        int64_t frame;
        uint32_t word;
    };
    // The first rows of the song.
    audio_position_reset(&log_, word(0, 0), rate, 0);
    log_rows(&log_, 18 * 6);
    const Case first_rows[] = {
        {-1, word(0, 0)},           {0, word(0, 0)}, {5291, word(0, 0)},  // last frame of row 0
        {5292, word(0, 1)},                                               // first frame of row 1
        {4 * 5292 - 1, word(0, 3)},  // not a frame before the beat row
        {4 * 5292, word(0, 4)},      // the beat row from its first frame on
    };
    for (const Case& c : first_rows) {
        EXPECT_EQ(audio_position_word_at(&log_, c.frame), c.word) << "frame " << c.frame;
    }
    // Rows 60..69 across the first order boundary, the song ending after them.
    audio_position_reset(&log_, word(0, 0), rate, 0);
    log_rows(&log_, 18 * 10, 18 * 60);
    const Case boundary[] = {
        {64 * 5292 - 1, word(0, 63)},
        {64 * 5292, word(1, 0)},  // one order per 64 rows
        {69 * 5292 + 100, word(1, 5)},
        // Past the last chunk logged (the song has ended): the last row stays.
        {70 * 5292, word(1, 5)},
        {1000 * 5292, word(1, 5)},
    };
    for (const Case& c : boundary) {
        EXPECT_EQ(audio_position_word_at(&log_, c.frame), c.word) << "frame " << c.frame;
    }
}

TEST(AudioPosition, AFrameWhoseChunkLeftTheRingAnswersWithTheNewest) {
    audio_position_reset(&log_, 0, rate, 0);
    log_rows(&log_, 18 * 64);  // far more chunks than the ring holds
    EXPECT_EQ(audio_position_word_at(&log_, 0), word(0, 63));
    EXPECT_EQ(audio_position_word_at(&log_, 18 * 64 * 294 - 1), word(0, 63));
}

TEST(AudioPosition, NowCombinesClockLatencyLeadAndLog) {
    struct Case {
        int64_t now_ns;
        int64_t lead_ns;
        uint32_t word;
    };
    // A sound card holding one buffer of 1,024 frames: at the hand-over of
    // frames [6144, 7168) the speaker plays frame 5120 (row 0); 10 ms later
    // frame 5561 (row 1, which starts at 5292). Rows are mixed up to the end
    // of row 2 (frame 15,876), ahead of the buffer.
    audio_position_reset(&log_, 0, rate, 1024);
    log_rows(&log_, 18 * 3);
    audio_position_log_buffer(&log_, 6144, 1024, 1000 * ms);
    const Case cases[] = {
        {1000 * ms, 0, word(0, 0)},
        {1010 * ms, 0, word(0, 1)},
        // Row 1 is heard from 1003.9 ms on: a question 5 ms ahead sees it
        // from 998.9 ms on, before it reaches the speaker.
        {998 * ms, 5 * ms, word(0, 0)},
        {999 * ms, 5 * ms, word(0, 1)},
        // Row 2 starts at frame 10,584, heard at 1123.9 ms: 120 ms ahead,
        // from 1003.9 ms on, while the buffer is still playing.
        {1003 * ms, 120 * ms, word(0, 1)},
        {1004 * ms, 120 * ms, word(0, 2)},
        // Beyond the last chunk mixed: its row.
        {1000 * ms, 250 * ms, word(0, 2)},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(audio_position_now(&log_, c.now_ns, c.lead_ns), c.word)
            << "now " << c.now_ns << " lead " << c.lead_ns;
    }
}

TEST(AudioPosition, TheServersQueueGivesTheLatencyThatPutsTheClockWhereTheServerSaysItIs) {
    struct Case {
        int64_t at_ns;
        int64_t queued;   // frames the server said it still held at at_ns
        int64_t latency;  // frames held beyond the buffer being played out
        int64_t heard;    // the frame the server was playing then
    };
    // Buffer [2048, 3072) handed over at 100 ms. The server is sent it as it
    // plays: none of it at the hand-over, 441 frames 10 ms later, all of it
    // once a buffer's time has passed.
    const Case cases[] = {
        {100 * ms, 1024, 1024, 2048 - 1024},                // at the hand-over
        {100 * ms, 2048, 2048, 2048 - 2048},                // a deeper queue
        {110 * ms, 2000, 2000 - 441 + 441, 2489 - 2000},    // 10 ms later
        {90 * ms, 1500, 1500 - 441, 2048 - 1500},           // an answer from before it
        {140 * ms, 1500, 1500 - 1024 + 1764, 3072 - 1500},  // 40 ms later: all sent
        {300 * ms, 0, -1024 + 8820, 3072},                  // a server that ran dry
    };
    for (const Case& c : cases) {
        audio_position_reset(&log_, 0, rate, 0);
        audio_position_log_buffer(&log_, 2048, 1024, 100 * ms);
        int64_t latency = 0;
        ASSERT_TRUE(audio_position_latency_from_queue(&log_, c.at_ns, c.queued, &latency));
        EXPECT_EQ(latency, c.latency) << "at " << c.at_ns << " queued " << c.queued;
        // With that latency the clock hears, at the answer's time, the frame
        // the server was playing (while it runs freely: up to a buffer's time
        // after the hand-over).
        audio_position_set_latency(&log_, latency);
        if (c.at_ns >= 100 * ms && c.at_ns - 100 * ms <= 23 * ms) {
            EXPECT_EQ(audio_position_heard_frame(&log_, c.at_ns, 0), c.heard)
                << "at " << c.at_ns << " queued " << c.queued;
        }
    }
    // Nothing handed over yet: no answer can be placed.
    audio_position_reset(&log_, 0, rate, 0);
    int64_t latency = 7;
    EXPECT_FALSE(audio_position_latency_from_queue(&log_, 100 * ms, 1024, &latency));
    EXPECT_EQ(latency, 7);
}

// An answer also fixes the clock's epoch; from then on the clock counts from
// it at the frame rate, whatever the wakes do, and still never runs more than
// the lead past the last buffer handed over.
TEST(AudioPosition, AnAnswerFixesTheEpochAndTheClockRunsFromIt) {
    audio_position_reset(&log_, 0, rate, 0);
    audio_position_log_buffer(&log_, 2048, 1024, 100 * ms);
    int64_t epoch = 0;
    // 10 ms after the hand-over: 441 frames of the buffer sent, 2,000 queued.
    ASSERT_TRUE(audio_position_epoch_from_queue(&log_, 110 * ms, 2000, &epoch));
    audio_position_set_epoch(&log_, epoch);
    struct Case {
        int64_t now_ns;
        int64_t lead_ns;
        int64_t heard;
    };
    const Case cases[] = {
        {110 * ms, 0, 489},                // what the server said
        {120 * ms, 0, 489 + 441},          // 10 ms on
        {100 * ms, 0, 489 - 441},          // 10 ms before
        {110 * ms, 80 * ms, 489 + 3528},   // the lead ahead
        {400 * ms, 0, 2048 + 1024},        // a stalled device: no further than the buffer
        {400 * ms, 80 * ms, 3072 + 3528},  // ... and the lead
    };
    for (const Case& c : cases) {
        EXPECT_EQ(audio_position_heard_frame(&log_, c.now_ns, c.lead_ns), c.heard)
            << "now " << c.now_ns << " lead " << c.lead_ns;
    }
    // A wake that comes late or early moves the last buffer's hand-over, not
    // the clock.
    audio_position_log_buffer(&log_, 3072, 1024, 140 * ms);
    EXPECT_EQ(audio_position_heard_frame(&log_, 120 * ms, 0), 489 + 441);
    // Nothing handed over yet: no epoch.
    audio_position_reset(&log_, 0, rate, 0);
    EXPECT_FALSE(audio_position_epoch_from_queue(&log_, 110 * ms, 2000, &epoch));
}

// A device that tells which frame it was playing at a time fixes the epoch
// directly; the clock, asked at that time, answers that frame.
TEST(AudioPosition, AFrameHeardAtATimeFixesTheEpoch) {
    struct Case {
        const char* name;
        int64_t at_ns;
        int64_t heard;
        int64_t epoch_ns;
    };
    const Case cases[] = {
        {"a_second_in", 1500 * ms, 44100, 500 * ms},
        {"the_first_frame", 300 * ms, 0, 300 * ms},
        {"one_frame_in", 300 * ms, 1, 300 * ms - 22676},  // 22,675.7 ns, rounded up
        {"before_the_first_frame", 300 * ms, -4410, 400 * ms},
        {"a_long_way_in", 3600000 * ms, int64_t{3599} * 44100, 1000 * ms},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(audio_position_epoch_from_heard(c.at_ns, c.heard, rate), c.epoch_ns) << c.name;
        audio_position_reset(&log_, 0, rate, 0);
        audio_position_log_buffer(&log_, c.heard > 0 ? c.heard : 0, 1024, c.at_ns);
        audio_position_set_epoch(&log_, audio_position_epoch_from_heard(c.at_ns, c.heard, rate));
        EXPECT_EQ(audio_position_heard_frame(&log_, c.at_ns, 0), c.heard) << c.name;
    }
}

// A device clock (WASAPI's IAudioClock) says how far into its stream it has
// played, in its own units a second, at a performance counter's stamp; that
// is a frame heard at a time on the monotonic clock, and from it the epoch.
TEST(AudioPosition, ADeviceClocksPositionAndStampFixTheEpoch) {
    constexpr int64_t s = 1000 * ms;
    struct Case {
        const char* name;
        DeviceClockReading reading;
        int64_t frames_before_song;  // the device's frames before the song's first
        int64_t at_ns;
        int64_t heard;  // counted from the device stream's first frame
        int64_t epoch_ns;
    };
    const Case cases[] = {
        // Wine's winepulse counts bytes in shared mode: 4 a frame.
        {"bytes_of_our_format",
         {176400, 176400, 50000000, 50000020, 7 * s},
         4410,
         7 * s - 2000,
         44100,
         7 * s - 2000 - 900 * ms},
        {"a_10_mhz_clock",
         {25000000, 10000000, 90000000, 90000000, 10 * s},
         0,
         10 * s,
         110250,
         7500 * ms},
        // A mixer at 48 kHz float (8 bytes a frame), our stream converted:
        // 10 of its frames are 9.19 of ours, rounded down.
        {"bytes_of_the_mixers_format",
         {384000 * 3 + 80, 384000, 0, 0, 20 * s},
         0,
         20 * s,
         132309,
         20 * s - 3 * s - 204082},
        {"a_stamp_3_ms_before_the_reading",
         {441000, 176400, 1000000, 1030000, 9 * s},
         0,
         9 * s - 3 * ms,
         110250,
         9 * s - 3 * ms - 2500 * ms},
        {"ten_hours_in",
         {360000000000, 10000000, 0, 0, 36001 * s},
         0,
         36001 * s,
         int64_t{36000} * 44100,
         1 * s},
        {"still_in_the_silence_before_the_song",
         {17640, 176400, 0, 0, 2 * s},
         8820,
         2 * s,
         4410,
         2 * s + 100 * ms},
    };
    for (const Case& c : cases) {
        int64_t at_ns = 0;
        int64_t heard = 0;
        ASSERT_TRUE(audio_position_heard_from_device_clock(c.reading, rate, &at_ns, &heard))
            << c.name;
        EXPECT_EQ(at_ns, c.at_ns) << c.name;
        EXPECT_EQ(heard, c.heard) << c.name;
        EXPECT_EQ(audio_position_epoch_from_heard(at_ns, heard - c.frames_before_song, rate),
                  c.epoch_ns)
            << c.name;
    }
    int64_t at_ns = 0;
    int64_t heard = 0;
    EXPECT_FALSE(audio_position_heard_from_device_clock({100, 0, 0, 0, 0}, rate, &at_ns, &heard));
}

TEST(AudioPosition, APerformanceCountersCountIsTurnedInto100NanosecondUnits) {
    struct Case {
        const char* name;
        int64_t count;
        int64_t frequency;
        int64_t units;
    };
    const Case cases[] = {
        {"10_mhz_as_wine_and_windows_10_give_it", 50000000, 10000000, 50000000},
        {"the_acpi_timer_rounded_down", 3579545 * 2 + 1, 3579545, 20000002},
        {"a_month_of_a_2_4_ghz_tsc", int64_t{2400000000} * 86400 * 30 + 1200000000, 2400000000,
         int64_t{25920000000000} + 5000000},
        {"no_frequency", 12345, 0, 0},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(audio_position_counter_to_100ns(c.count, c.frequency), c.units) << c.name;
    }
}

TEST(AudioPosition, ADeviceThatSaysNothingIsTakenToHoldWhatItsPeriodsAndBufferingImply) {
    struct Case {
        uint32_t server_buffering;  // 0: no sound server
        uint32_t period;
        uint32_t buffer;
        int64_t held;
    };
    const Case cases[] = {
        {0, 1024, 1024, 1024},                // direct, two periods of one buffer: one beyond it
        {0, 2048, 1024, 3072},                // direct, taking two buffers a wake
        {4410, 1024, 1024, 4410 + 1024},      // a server: its full queue, then the sink's period
        {8820, 1024, 1024, 8820 + 1024},      // the same with more buffering asked
        {4410, 8192, 1024, 2 * 8192 + 8192},  // a period too long for the queue asked
    };
    for (const Case& c : cases) {
        EXPECT_EQ(audio_position_inferred_latency(c.server_buffering, c.period, c.buffer), c.held)
            << "buffering " << c.server_buffering << " period " << c.period;
    }
}

TEST(AudioPosition, ADeviceThatWakesOncePerPeriodKeepsTheClockRunningThroughIt) {
    struct Case {
        uint32_t period;
        int64_t now_ns;
        int64_t heard;
    };
    // The last of eight 1,024-frame buffers handed over at 100 ms: [7168,
    // 8192). A server with a period of 8,192 frames asks for the next eight
    // 186 ms later; until then the clock must not stop at the buffer's end.
    const Case cases[] = {
        {0, 150 * ms, 8192},            // no period known: held at the buffer's end
        {1024, 150 * ms, 8192},         // a period of one buffer: the same
        {8192, 150 * ms, 7168 + 2205},  // 50 ms on, still running
        {8192, 280 * ms, 7168 + 7938},  // 180 ms on
        {8192, 400 * ms, 7168 + 8192},  // past the period: a stall, held there
    };
    for (const Case& c : cases) {
        audio_position_reset(&log_, 0, rate, 0);
        audio_position_set_period(&log_, c.period);
        audio_position_log_buffer(&log_, 7168, 1024, 100 * ms);
        EXPECT_EQ(audio_position_heard_frame(&log_, c.now_ns, 0), c.heard)
            << "period " << c.period << " now " << c.now_ns;
    }
}
