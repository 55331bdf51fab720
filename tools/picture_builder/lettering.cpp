// Turns the glyph outlines into one list of stroke segments in strip
// coordinates, then covers each strip pixel with 8 x 8 samples. A sample is
// ink when it lies within half the stroke width of a segment; path ends are cut
// square ("butt"), inner joints are round so curves have no cracks.
#include <cmath>
#include <cstdio>

#include "lettering.h"
#include "scene.h"

namespace {

constexpr int max_segments = 8192;
constexpr int samples = 8;
constexpr int arc_depth = 4;  // 16 chords per rounded corner

struct Point {
    double x, y;
};

struct Segment {
    Point a, b;
    bool square_a, square_b;          // cut square at this end instead of rounded
    double left, right, top, bottom;  // bounds, widened by half the stroke
};

Segment segments[max_segments];
int segment_count;
Point outline[max_glyph_points * 24];
int outline_count;
bool overflow;

Point difference(Point a, Point b) { return {a.x - b.x, a.y - b.y}; }
double point_length(Point a) { return std::sqrt(a.x * a.x + a.y * a.y); }
Point scaled(Point a, double s) { return {a.x * s, a.y * s}; }
Point plus(Point a, Point b) { return {a.x + b.x, a.y + b.y}; }

void emit(Point p) {
    if (outline_count == static_cast<int>(sizeof outline / sizeof outline[0])) {
        overflow = true;
        return;
    }
    outline[outline_count++] = p;
}

// The circular arc from a to b around c (radius r, less than half a turn), as
// chords: midpoints pushed out to the circle, so no angle or sine is needed.
void emit_arc(Point c, Point a, Point b, double r, int depth) {
    if (depth == 0) {
        emit(b);
        return;
    }
    const Point half = difference(scaled(plus(a, b), 0.5), c);
    const Point m = plus(c, scaled(half, r / point_length(half)));
    emit_arc(c, a, m, r, depth - 1);
    emit_arc(c, m, b, r, depth - 1);
}

// Corner p between legs from a and to b, rounded with radius r (less where a
// leg is too short to hold the tangent point).
void emit_corner(Point a, Point p, Point b, double r) {
    const double la = point_length(difference(p, a));
    const double lb = point_length(difference(b, p));
    if (r <= 0.0 || la == 0.0 || lb == 0.0) {
        emit(p);
        return;
    }
    const Point u = scaled(difference(p, a), 1.0 / la);  // arriving direction
    const Point v = scaled(difference(b, p), 1.0 / lb);  // leaving direction
    const double cos_corner = -(u.x * v.x + u.y * v.y);  // cosine of the angle a-p-b
    if (cos_corner <= -0.9999 || cos_corner >= 0.9999) {
        emit(p);
        return;
    }
    const double tan_half = std::sqrt((1.0 - cos_corner) / (1.0 + cos_corner));
    const double sin_half = std::sqrt((1.0 - cos_corner) * 0.5);
    double reach = r / tan_half;
    const double limit = 0.5 * (la < lb ? la : lb);
    if (reach > limit) {
        reach = limit;
        r = reach * tan_half;
    }
    const Point t1 = difference(p, scaled(u, reach));
    const Point t2 = plus(p, scaled(v, reach));
    const Point inward = difference(v, u);
    const Point centre = plus(p, scaled(inward, r / sin_half / point_length(inward)));
    emit(t1);
    emit_arc(centre, t1, t2, r, arc_depth);
}

void add_segment(Point a, Point b, bool square_a, bool square_b, double half) {
    if (segment_count == max_segments) {
        overflow = true;
        return;
    }
    Segment& s = segments[segment_count++];
    s = Segment{a, b, square_a, square_b, 0, 0, 0, 0};
    s.left = (a.x < b.x ? a.x : b.x) - half;
    s.right = (a.x > b.x ? a.x : b.x) + half;
    s.top = (a.y < b.y ? a.y : b.y) - half;
    s.bottom = (a.y > b.y ? a.y : b.y) + half;
}

// One glyph path, placed with its origin at strip point (ox, oy) and y turned
// to point down, flattened into segments.
void add_path(const NameLine& line, const GlyphPath& path, double ox, double oy) {
    const int n = path.point_count;
    Point p[max_glyph_points];
    for (int i = 0; i < n; ++i) {
        const double x = line.points[path.first_point + i][0];
        const double y = line.points[path.first_point + i][1];
        p[i] = Point{ox + x, oy - y};
    }
    outline_count = 0;
    if (path.closed) {
        for (int i = 0; i < n; ++i)
            emit_corner(p[(i + n - 1) % n], p[i], p[(i + 1) % n], path.corner_radius);
    } else {
        emit(p[0]);
        for (int i = 1; i + 1 < n; ++i) emit_corner(p[i - 1], p[i], p[i + 1], path.corner_radius);
        emit(p[n - 1]);
    }
    const double half = line.stroke * 0.5;
    const int last = path.closed ? outline_count : outline_count - 1;
    for (int i = 0; i < last; ++i) {
        const bool first = !path.closed && i == 0;
        const bool final = !path.closed && i == last - 1;
        add_segment(outline[i], outline[(i + 1) % outline_count], first, final, half);
    }
}

// The slant is a shear about the baseline, applied when sampling: the
// sheared picture point (x, y) shows the upright glyph point returned here,
// so square ends stay level and rounds become ellipses as in a true oblique.
double upright_x(const NameLine& line, double x, double y) {
    return x - line.slant * (line.baseline - y);
}

double smaller(double a, double b) { return a < b ? a : b; }
double larger(double a, double b) { return a > b ? a : b; }

bool covered(Point q, const int* candidates, int count, double half) {
    const double limit = half * half;
    for (int k = 0; k < count; ++k) {
        const Segment& s = segments[candidates[k]];
        const Point ab = difference(s.b, s.a);
        const Point aq = difference(q, s.a);
        const double span = ab.x * ab.x + ab.y * ab.y;
        double t = span > 0.0 ? (aq.x * ab.x + aq.y * ab.y) / span : 0.0;
        if (t < 0.0) {
            if (s.square_a) continue;
            t = 0.0;
        } else if (t > 1.0) {
            if (s.square_b) continue;
            t = 1.0;
        }
        const double dx = aq.x - ab.x * t;
        const double dy = aq.y - ab.y * t;
        if (dx * dx + dy * dy <= limit) return true;
    }
    return false;
}

}  // namespace

bool lay_out_name_line(const NameLine& line) {
    segment_count = 0;
    overflow = false;
    double pen = line.left;
    for (const char* c = line.text; *c; ++c) {
        const Glyph& g = line.glyphs[static_cast<unsigned char>(*c)];
        for (int i = 0; i < g.path_count; ++i)
            add_path(line, line.paths[g.first_path + i], pen, line.baseline);
        pen += g.advance + line.tracking;
    }
    if (overflow) {
        std::fprintf(stderr, "name line: too many segments\n");
        return false;
    }
    for (int i = 0; i < segment_count; ++i) {
        const Segment& s = segments[i];
        // The sheared bounds: the upright box's corners moved sideways.
        const double shift_top = line.slant * (line.baseline - s.top);
        const double shift_bottom = line.slant * (line.baseline - s.bottom);
        const double left = s.left + smaller(shift_top, shift_bottom);
        const double right = s.right + larger(shift_top, shift_bottom);
        if (left < 0.0 || s.top < 0.0 || right > strip_columns || s.bottom > strip_rows) {
            std::fprintf(stderr, "name line: a stroke leaves the strip near (%.1f, %.1f)\n", s.a.x,
                         s.a.y);
            return false;
        }
    }
    return true;
}

void render_name_line(const NameLine& line, uint8_t* picture) {
    const double half = line.stroke * 0.5;
    const double cap_top = line.baseline - line.shade[2];
    static int candidates[max_segments];
    for (int row = 0; row < strip_rows; ++row) {
        // Brighter at the top of the letters, a little dimmer at the baseline.
        const double along = (row + 0.5 - cap_top) / line.shade[2];
        const double t = along < 0.0 ? 0.0 : (along > 1.0 ? 1.0 : along);
        const double brightness = line.shade[0] + (line.shade[1] - line.shade[0]) * t;
        for (int column = 0; column < strip_columns; ++column) {
            // The pixel's square in upright glyph space is a parallelogram;
            // its sideways extent picks the segments worth testing.
            const double a = upright_x(line, column, row);
            const double b = upright_x(line, column, row + 1);
            const double from = smaller(a, b);
            const double to = larger(a, b) + 1.0;
            int count = 0;
            for (int i = 0; i < segment_count; ++i) {
                const Segment& s = segments[i];
                if (s.right >= from && s.left <= to && s.bottom >= row && s.top <= row + 1) {
                    candidates[count++] = i;
                }
            }
            int ink = 0;
            for (int j = 0; count > 0 && j < samples; ++j) {
                const double y = row + (j + 0.5) / samples;
                const double above_baseline = line.baseline - y;
                if (above_baseline > line.cut[0] && above_baseline < line.cut[1]) continue;
                for (int i = 0; i < samples; ++i) {
                    const Point q{upright_x(line, column + (i + 0.5) / samples, y), y};
                    if (covered(q, candidates, count, half)) ++ink;
                }
            }
            const double value = brightness * ink / (samples * samples);
            picture[(strip_top + row) * picture_width + column] =
                static_cast<uint8_t>(std::floor(value + 0.5));
        }
    }
}
