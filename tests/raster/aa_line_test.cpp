// Anti-aliased lines: the documented plot lists, in order, through the walk
// that draw_aa_line follows, and the pixels draw_aa_line leaves in a frame.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <vector>

#include "raster/aa_line.h"
#include "raster/aa_line_walk.h"
#include "raster/span.h"

namespace {

// One call of the walk's plot callback: column x, row y, and k, the callback's coverage reduced to
// its bits 8..15 as a 0..255 weight. The defaulted equality lets whole plot vectors be compared
// with one EXPECT_EQ.
struct Plot {
    int32_t x, y, k;
    bool operator==(const Plot&) const = default;
};

// gtest finds this printer through argument-dependent lookup because Plot shares its namespace, so
// a failing comparison prints each plot as "(x, y) k" instead of raw bytes.
std::ostream& operator<<(std::ostream& out, const Plot& p) {
    return out << "(" << p.x << ", " << p.y << ") " << p.k;
}

constexpr Fixed fx(double v) { return static_cast<Fixed>(v * 65536.0); }

// Runs the walk and keeps every plot in callback order. Each coverage must lie in 0..65535. Only
// bits 8..15 are kept, so differences in the low byte never affect a comparison.
std::vector<Plot> record(Fixed x0, Fixed y0, Fixed x1, Fixed y1) {
    std::vector<Plot> plots;
    walk_aa_line(x0, y0, x1, y1, [&](int32_t x, int32_t y, int32_t coverage) {
        EXPECT_GE(coverage, 0);
        EXPECT_LT(coverage, 65536);
        plots.push_back({x, y, (coverage >> 8) & 0xFF});
    });
    return plots;
}

// Swaps x and y in each plot and keeps the order and weights. A steep line is expected to give
// exactly the transposed plot list of the shallow line with swapped coordinates.
std::vector<Plot> mirrored(const std::vector<Plot>& plots) {
    std::vector<Plot> out;
    for (const Plot& p : plots) out.push_back({p.y, p.x, p.k});
    return out;
}

// Plots for (10,10)-(20,15), two per column. The two endpoint columns 10 and 20 come first, then
// columns 11..19 left to right. Each interior pair sums to 255 (127+128 or 255+0), and each
// endpoint column carries 127 and 0.
const std::vector<Plot> shallow_whole = {
    {10, 10, 127}, {10, 11, 0},   {20, 15, 127}, {20, 16, 0},   {11, 10, 127}, {11, 11, 128},
    {12, 11, 255}, {12, 12, 0},   {13, 11, 127}, {13, 12, 128}, {14, 12, 255}, {14, 13, 0},
    {15, 12, 127}, {15, 13, 128}, {16, 13, 255}, {16, 14, 0},   {17, 13, 127}, {17, 14, 128},
    {18, 14, 255}, {18, 15, 0},   {19, 14, 127}, {19, 15, 128},
};

// Plots for (10.25,10.5)-(14.75,12.125). The endpoint columns 10 and 15 come first, then 11..14.
// Each interior pair again sums to 255, e.g. 58+197 and 129+126.
const std::vector<Plot> shallow_fractional = {
    {10, 10, 37},  {10, 11, 26}, {15, 12, 150}, {15, 13, 41},  {11, 10, 58}, {11, 11, 197},
    {12, 11, 222}, {12, 12, 33}, {13, 11, 129}, {13, 12, 126}, {14, 11, 37}, {14, 12, 218},
};

// Reversed endpoints must give the same list as forward ones, so the walk orders its endpoints
// itself. At exactly 45° (|dx| = |dy|) the pairs split along x within a row, the steep layout. A
// line with dx or dy zero, or a single point, produces no plots at all.
TEST(AaLineWalk, DocumentedPlotListsInOrder) {
    struct Case {
        const char* name;
        double x0, y0, x1, y1;
        std::vector<Plot> expected;
    };
    const Case cases[] = {
        {"shallow", 10, 10, 20, 15, shallow_whole},
        {"shallow reversed", 20, 15, 10, 10, shallow_whole},
        {"steep", 10, 10, 15, 20, mirrored(shallow_whole)},
        {"steep reversed", 15, 20, 10, 10, mirrored(shallow_whole)},
        {"fractional shallow", 10.25, 10.5, 14.75, 12.125, shallow_fractional},
        {"fractional steep", 10.5, 10.25, 12.125, 14.75, mirrored(shallow_fractional)},
        {"45 degrees is steep",
         5,
         5,
         8,
         8,
         {{5, 5, 127},
          {6, 5, 0},
          {8, 8, 127},
          {9, 8, 0},
          {6, 6, 255},
          {7, 6, 0},
          {7, 7, 255},
          {8, 7, 0}}},
        {"horizontal", 10, 10, 30, 10, {}},
        {"vertical", 10, 10, 10, 30, {}},
        {"coincident", 12.5, 7.25, 12.5, 7.25, {}},
    };
    // The trace also labels failures of the coverage-range checks inside record, not just the list
    // comparison.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(record(fx(c.x0), fx(c.y0), fx(c.x1), fx(c.y1)), c.expected);
    }
}

// Reference result for one plot: span_blend of a single pixel toward white at weight k. For a
// black pixel, k 255 gives 0x00FEFEFE and k 127 gives 0x007F7F7F, which the next test checks
// directly.
Pixel toward_white(Pixel d, int32_t k) {
    const Pixel white = 0x00FFFFFF;
    span_blend(&d, &white, 1, k);
    return d;
}

// No pixel repeats in shallow_whole, so each one is blended exactly once. Zero-weight plots must
// leave black untouched, and the expected frame therefore only needs each plot's single blend.
TEST(AaLine, DrawsTheDocumentedWeightsIntoABlackFrame) {
    std::vector<Pixel> frame(frame_pixels, 0);
    draw_aa_line(frame.data(), fx(10), fx(10), fx(20), fx(15));
    std::vector<Pixel> expected(frame_pixels, 0);
    for (const Plot& p : shallow_whole) expected[p.y * frame_width + p.x] = toward_white(0, p.k);
    EXPECT_EQ(frame, expected);
    EXPECT_EQ(frame[11 * frame_width + 12], 0x00FEFEFEu);
    EXPECT_EQ(frame[10 * frame_width + 10], 0x007F7F7Fu);
}

// Where a line covers a pixel twice the plots compound in drawing order; the
// frame must equal the recorded plots replayed one after another.
TEST(AaLine, DrawEqualsItsPlotsReplayedInOrder) {
    // Each case has pixels plotted more than once or plots that fall outside the frame.
    // draw_aa_line must clip like plot_coverage and compound its blends in the walk's order.
    struct Case {
        double x0, y0, x1, y1;
    };
    const Case cases[] = {
        {10.4, 10.2, 10.9, 11.7},        // both ends in one column: pixels repeat
        {100.3, 50.6, 101.2, 50.9},      // shallow and short: ends overlap
        {-20.5, 100.25, 700.75, 300.5},  // leaves the frame on both sides
        {320.1, -40.2, 300.9, 520.7},    // steep, clipped top and bottom
        {639.5, 479.5, 600.25, 470.125},
    };
    for (const Case& c : cases) {
        std::vector<Pixel> frame(frame_pixels);
        // Gives every pixel a different value, with a nonzero top byte, so a blend written to the
        // wrong pixel or skipped would change the comparison.
        for (int32_t i = 0; i < frame_pixels; ++i) frame[i] = 0x40302010u + static_cast<Pixel>(i);
        std::vector<Pixel> replayed = frame;
        draw_aa_line(frame.data(), fx(c.x0), fx(c.y0), fx(c.x1), fx(c.y1));
        for (const Plot& p : record(fx(c.x0), fx(c.y0), fx(c.x1), fx(c.y1))) {
            // k << 8 rebuilds a coverage from bits 8..15 alone. plot_coverage reads only those
            // bits, so this matches the walk's original coverage.
            plot_coverage(replayed.data(), p.x, p.y, p.k << 8);
        }
        EXPECT_EQ(frame, replayed) << c.x0 << "," << c.y0 << " - " << c.x1 << "," << c.y1;
    }
}

// The cases treat 640 and 480 as just past the right and bottom edges. INT32_MIN must be rejected
// before it can form an index. Coverage 0xFF00 is weight 255, which turns black into 0x00FEFEFE.
TEST(PlotCoverage, ClipsToTheFrame) {
    struct Case {
        int32_t x, y;
        bool touched;
    };
    const Case cases[] = {
        {640, 0, false},
        {0, 480, false},
        {-1, 0, false},
        {0, -1, false},
        {-2147483647 - 1, 5, false},
        {639, 479, true},
        {0, 0, true},
    };
    for (const Case& c : cases) {
        std::vector<Pixel> frame(frame_pixels, 0);
        plot_coverage(frame.data(), c.x, c.y, 0xFF00);
        std::vector<Pixel> expected(frame_pixels, 0);
        if (c.touched) expected[c.y * frame_width + c.x] = 0x00FEFEFE;
        EXPECT_EQ(frame, expected) << c.x << ", " << c.y;
    }
}

// All 256 weights are tried against 256 destination patterns that vary every byte. Bit 16 and the
// low byte are set in the coverage to show they are ignored. Only frame[7] of this one-row buffer
// is read.
TEST(PlotCoverage, EqualsAOnePixelBlendTowardWhite) {
    for (int32_t k = 0; k < 256; ++k) {
        for (uint32_t d = 0; d < 256; ++d) {
            const Pixel before = (d << 24) | (d << 16) | ((255 - d) << 8) | (d ^ 0x5A);
            Pixel frame[frame_width];
            frame[7] = before;
            // Only bits 8..15 of the coverage count.
            plot_coverage(frame, 7, 0, (k << 8) | 0x10000 | (d & 0xFF));
            ASSERT_EQ(frame[7], toward_white(before, k)) << "k " << k << " d " << d;
        }
    }
    // Coverage 0x8000 on white stays white, since blending toward white cannot move it. Coverage
    // 0xFF has bits 8..15 clear, so it is weight 0 and leaves black unchanged.
    Pixel frame[frame_width] = {};
    frame[3] = 0x00FFFFFF;
    plot_coverage(frame, 3, 0, 0x8000);
    EXPECT_EQ(frame[3], 0x00FFFFFFu);
    frame[4] = 0x00000000;
    plot_coverage(frame, 4, 0, 0xFF);
    EXPECT_EQ(frame[4], 0x00000000u);
}

}  // namespace

namespace {

// Shifts through uint32_t so negative pixels do not overflow a signed shift, e.g. px(-1) is
// 0xFFFF0000, i.e. -65536. px(-32768) is INT32_MIN and px(32767) is 0x7FFF0000, the ends of the
// 16.16 range.
constexpr Fixed px(int32_t v) { return static_cast<Fixed>(static_cast<uint32_t>(v) << 16); }

bool in_frame(const Plot& p) {
    return p.x >= 0 && p.x < frame_width && p.y >= 0 && p.y < frame_height;
}

}  // namespace

// Endpoints 32,768 pixels or more apart do not fit the 16.16 deltas. Such a
// line must neither wrap into some other line inside the frame nor vanish
// where it really crosses the frame.
TEST(AaLine, EndpointsTooFarApartForTheDeltasDrawOnlyTheirOwnPixels) {
    // crosses_frame tells whether the true line passes through the frame at all. It decides
    // whether the frame must be empty or fully covered along the major axis.
    struct Case {
        const char* name;
        Fixed x0, y0, x1, y1;
        bool crosses_frame;
    };
    // "Far above" spans 65534 pixels in x. That is twice what a signed 16.16 delta can hold, so
    // any wrapped delta would describe a different line.
    const Case cases[] = {
        // Wrapped, this one used to plot 384 pixels inside the frame.
        {"far above, nearly level", px(32767), px(-16001), px(-32767), px(-16000), false},
        {"far below, nearly level", px(-32768), px(5000), px(32767), px(5001), false},
        {"far left, nearly upright", px(-9000), px(-32768), px(-9001), px(32767), false},
        {"corner to corner of the range", INT32_MIN, INT32_MIN, INT32_MAX, INT32_MIN + 1, false},
        {"upright, right of the frame", px(700), INT32_MIN, px(701), INT32_MAX, false},
        {"level through the frame", px(-32768), px(240), px(32767), px(240) + 0x8000, true},
        {"upright through the frame", px(320), px(-32768), px(321), px(32767), true},
        {"diagonal through the frame", px(-32768), px(-32768), px(32767), px(32767), true},
        {"steep diagonal, reversed", px(10000), px(32000), px(-10000), px(-32000), true},
    };
    for (const Case& c : cases) {
        // Both directions are run, because the walk reorders endpoints and each ordering must stay
        // on the true line.
        for (const bool reversed : {false, true}) {
            const std::vector<Plot> plots =
                reversed ? record(c.x1, c.y1, c.x0, c.y0) : record(c.x0, c.y0, c.x1, c.y1);
            // The true line is computed in doubles, and the deltas are subtracted as doubles so
            // they cannot overflow. For example, corner to corner gives dx ≈ 65536 pixels.
            const double ax = c.x0 / 65536.0, ay = c.y0 / 65536.0;
            const double dx = (static_cast<double>(c.x1) - c.x0) / 65536.0;
            const double dy = (static_cast<double>(c.y1) - c.y0) / 65536.0;
            // Strictly shallower than 45° counts as shallow, so ties go to steep, as in the 45°
            // case above.
            const bool shallow = std::abs(dy) < std::abs(dx);
            // One flag per frame column for a shallow line, or per frame row for a steep one. A
            // flag is set when a visible plot lands in it.
            std::vector<bool> major_seen(shallow ? frame_width : frame_height, false);
            int32_t inside = 0;
            for (const Plot& p : plots) {
                // Plots off the frame, or with weight 0, draw nothing, so they are neither checked
                // nor counted.
                if (!in_frame(p) || p.k == 0) continue;
                ++inside;
                // Distance along the minor axis from the true line, at the
                // pixel's centre column (row).
                const double off = shallow ? (ay + dy * ((p.x + 0.5 - ax) / dx)) - (p.y + 0.5)
                                           : (ax + dx * ((p.y + 0.5 - ay) / dy)) - (p.x + 0.5);
                // Every visible plot must lie within two pixels of the true line across the minor
                // axis. A line drawn from wrapped deltas would land far from it.
                EXPECT_LE(std::abs(off), 2.0) << c.name << " plots " << p;
                major_seen[shallow ? p.x : p.y] = true;
            }
            if (!c.crosses_frame) {
                EXPECT_EQ(inside, 0) << c.name;
                continue;
            }
            // Every column (row) the true line passes inside the frame is drawn.
            for (size_t m = 0; m < major_seen.size(); ++m) {
                const double centre = m + 0.5;
                const double minor =
                    shallow ? ay + dy * ((centre - ax) / dx) : ax + dx * ((centre - ay) / dy);
                const double limit = shallow ? frame_height : frame_width;
                // Columns (rows) where the true line runs within one pixel of the frame's top or
                // bottom (left or right) edge are skipped, since its pixel pair may fall partly
                // off the frame. For a shallow line with frame_height 480, only minor values in
                // 1..479 are required.
                if (minor < 1.0 || minor > limit - 1.0) continue;
                EXPECT_TRUE(major_seen[m])
                    << c.name << (reversed ? " reversed" : "") << " misses " << m;
            }
        }
    }
}

// The frame starts non-black so any blend would show. The second line sits at the extreme of the
// range with y near INT32_MAX, beyond the right and bottom edges. Both lines must leave every
// pixel unchanged.
TEST(AaLine, AFarOutLineLeavesTheFrameUntouched) {
    std::vector<Pixel> frame(frame_pixels, 0x00102030u);
    const std::vector<Pixel> before = frame;
    draw_aa_line(frame.data(), px(32767), px(-16001), px(-32767), px(-16000));
    draw_aa_line(frame.data(), INT32_MAX, INT32_MAX, INT32_MIN, INT32_MAX - 65536);
    EXPECT_EQ(frame, before);
}
