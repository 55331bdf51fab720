#pragma once
// The party's name line, drawn from stroke outlines of our own
// (assets/picture/name_line.txt) into the picture's bottom-left strip: white
// strokes on exact black, anti-aliased by 8 x 8 supersampling.
#include <cstdint>

constexpr int strip_top = 422;
constexpr int strip_columns = 370;
constexpr int strip_rows = 58;

constexpr int max_glyph_points = 2048;
constexpr int max_glyph_paths = 256;
constexpr int max_text = 48;

struct GlyphPath {
    int first_point;
    int point_count;
    double corner_radius;  // every inner corner is rounded off with this radius
    bool closed;
};

struct Glyph {
    bool defined;
    double advance;
    int first_path;
    int path_count;
};

struct NameLine {
    double stroke;    // stroke width in pixels
    double baseline;  // strip row of the baseline
    double left;      // strip column where the first glyph starts
    double tracking;  // extra space after every glyph
    double slant;     // sideways lean: x moves right by slant * height above the baseline
    double shade[3];  // ink brightness at the top of the strip and at the baseline, 0..255
    double cut[2];    // a horizontal slit through the letters, glyph units above the baseline
    char text[max_text];
    Glyph glyphs[128];
    GlyphPath paths[max_glyph_paths];
    int path_count;
    double points[max_glyph_points][2];  // x to the right, y up from the baseline
    int point_count;
};

// Reads the outlines; false (with a message on stderr) when malformed.
bool read_name_line(const char* path, NameLine* line);

// Places the glyphs along the line and flattens them into stroke segments;
// false (with a message on stderr) when a stroke does not fit inside the strip.
bool lay_out_name_line(const NameLine& line);

// Writes every pixel of rows 422..479, columns 0..369 of the 640-wide picture:
// the strokes laid out last, and exact 0 everywhere else.
void render_name_line(const NameLine& line, uint8_t* picture);
