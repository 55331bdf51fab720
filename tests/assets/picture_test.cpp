// The shipped title picture "#112", read from the bytes built into the
// program: its size, the name line alone on black in the bottom-left strip, a
// scene with real detail around it, and a builder that gives the same bytes
// on every run and refuses a broken recipe.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include "platform/resources.h"

extern char** environ;

namespace {

constexpr int width = 640;
constexpr int height = 480;
constexpr int strip_top = 422;
constexpr int strip_columns = 370;
constexpr int strip_rows = 58;
constexpr uint8_t near_white = 200;

const uint8_t* picture() {
    const ResourceBytes bytes = find_resource("#112", "RAW");
    return bytes.data;
}

uint8_t at(int x, int y) { return picture()[y * width + x]; }

bool in_strip(int x, int y) { return x < strip_columns && y >= strip_top; }

TEST(PictureResource, HoldsOneGreyByteFor640By480Pixels) {
    const ResourceBytes bytes = find_resource("#112", "RAW");
    ASSERT_NE(nullptr, bytes.data);
    EXPECT_EQ(307200u, bytes.size);
}

// Everything in the strip that is not black must be part of a letter: an
// anti-aliased edge lies within two pixels of a stroke's near-white core, so
// stray scene pixels or a haze behind the name would show up here.
TEST(PictureNameStrip, IsBlackExceptForTheLetters) {
    ASSERT_NE(nullptr, picture());
    int strays = 0;
    for (int y = strip_top; y < height; ++y) {
        for (int x = 0; x < strip_columns; ++x) {
            if (at(x, y) == 0) continue;
            bool near_core = false;
            for (int dy = -2; dy <= 2 && !near_core; ++dy) {
                for (int dx = -2; dx <= 2 && !near_core; ++dx) {
                    const int nx = x + dx;
                    const int ny = y + dy;
                    near_core =
                        in_strip(nx, ny) && nx >= 0 && ny < height && at(nx, ny) >= near_white;
                }
            }
            if (!near_core) ++strays;
        }
    }
    EXPECT_EQ(0, strays);
    // The rim of the strip is clear, so the cut-out logo has no hard edge.
    for (int x = 0; x < strip_columns; ++x) {
        EXPECT_EQ(0, at(x, strip_top)) << "top row, column " << x;
        EXPECT_EQ(0, at(x, height - 1)) << "bottom row, column " << x;
    }
    for (int y = strip_top; y < height; ++y) {
        EXPECT_EQ(0, at(0, y)) << "left column, row " << y;
        EXPECT_EQ(0, at(strip_columns - 1, y)) << "right column, row " << y;
    }
}

TEST(PictureNameStrip, CarriesABoldNameLineAcrossTheStrip) {
    ASSERT_NE(nullptr, picture());
    int first_column = strip_columns, last_column = -1;
    int first_row = height, last_row = -1;
    int groups = 0;
    bool previous_inked = false;
    int ink = 0, white = 0;
    for (int x = 0; x < strip_columns; ++x) {
        bool inked = false;
        for (int y = strip_top; y < height; ++y) {
            const uint8_t v = at(x, y);
            if (v == 0) continue;
            ++ink;
            if (v >= near_white) ++white;
            if (v >= 128) {
                inked = true;
                if (x < first_column) first_column = x;
                last_column = x;
                if (y < first_row) first_row = y;
                if (y > last_row) last_row = y;
            }
        }
        if (inked && !previous_inked) ++groups;
        previous_inked = inked;
    }
    // The name runs over most of the strip's width and stands about 40 rows tall.
    EXPECT_LT(first_column, 40);
    EXPECT_GT(last_column, strip_columns - 40);
    EXPECT_GE(last_row - first_row + 1, 38);
    // "Quorvel 2002": letters stand apart, so there are many separate groups.
    EXPECT_GE(groups, 8);
    // Solid strokes: most ink is near white, and the letters fill a fair part
    // of the strip without flooding it.
    EXPECT_GT(white * 2, ink);
    const int area = strip_columns * strip_rows;
    EXPECT_GT(ink * 8, area);
    EXPECT_LT(ink * 2, area);
}

// The scene around the strip: a wide range of greys (not flat), yet neighbours
// that agree closely (not noise): the mean step between horizontal or vertical
// neighbours stays a small part of the spread of the values.
TEST(PictureScene, HasWideToneRangeAndSmoothDetail) {
    ASSERT_NE(nullptr, picture());
    int histogram[256] = {};
    double sum = 0.0, squares = 0.0;
    int count = 0;
    double steps_x = 0.0, steps_y = 0.0;
    int count_x = 0, count_y = 0;
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            if (in_strip(x, y)) continue;
            const int v = at(x, y);
            ++histogram[v];
            sum += v;
            squares += static_cast<double>(v) * v;
            ++count;
            if (x + 1 < width && !in_strip(x + 1, y)) {
                steps_x += std::abs(v - at(x + 1, y));
                ++count_x;
            }
            if (y + 1 < height && !in_strip(x, y + 1)) {
                steps_y += std::abs(v - at(x, y + 1));
                ++count_y;
            }
        }
    }
    int used = 0;
    for (int v : histogram) used += v > 0;
    EXPECT_GE(used, 160);
    int below = 0, low = -1, high = -1;
    for (int v = 0; v < 256; ++v) {
        below += histogram[v];
        if (low < 0 && below * 20 >= count) low = v;         // 5th percentile
        if (high < 0 && below * 20 >= count * 19) high = v;  // 95th percentile
    }
    EXPECT_GE(high - low, 120);
    const double mean = sum / count;
    const double spread = std::sqrt(squares / count - mean * mean);
    EXPECT_GT(spread, 30.0);
    // For white noise the mean step is about 1.1 times the spread.
    EXPECT_LT(steps_x / count_x, 0.2 * spread);
    EXPECT_LT(steps_y / count_y, 0.2 * spread);
}

// --- the builder itself ---

const char* const builder = QUORVEL_BINARY_DIR "/tools/picture_builder/picture_builder";
const char* const recipe = QUORVEL_SOURCE_DIR "/assets/picture";

// A cross build's builder is a program for another processor: it runs through
// the emulator that runs the tests ("qemu-aarch64 -L /usr/aarch64-linux-gnu").
#ifdef QUORVEL_TOOL_EMULATOR
const char* const emulator = QUORVEL_TOOL_EMULATOR;
#else
const char* const emulator = "";
#endif

int run_builder(const std::string& recipe_dir, const std::string& output) {
    const std::string quiet = recipe_dir + "/builder.log";
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 2, quiet.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                     0644);
    std::vector<std::string> words;
    std::istringstream emulator_words(emulator);
    for (std::string word; emulator_words >> word;) words.push_back(word);
    for (const std::string& word : {std::string(builder), recipe_dir, output})
        words.push_back(word);
    std::vector<char*> argv;
    for (std::string& word : words) argv.push_back(word.data());
    argv.push_back(nullptr);
    pid_t pid = 0;
    const int spawned = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (spawned != 0) return -1;
    int status = 0;
    if (waitpid(pid, &status, 0) != pid || !WIFEXITED(status)) return -1;
    return WEXITSTATUS(status);
}

std::string read_text(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void write_text(const std::string& path, const std::string& text) {
    std::ofstream(path, std::ios::binary) << text;
}

bool exists(const std::string& path) { return access(path.c_str(), F_OK) == 0; }

struct TempDir {
    std::string path;
    TempDir() {
        char name[] = "/tmp/quorvel_picture_XXXXXX";
        path = mkdtemp(name) ? name : "";
    }
    ~TempDir() {
        for (const char* f :
             {"/scene.txt", "/name_line.txt", "/out.raw", "/out.raw.partial", "/builder.log"}) {
            std::remove((path + f).c_str());
        }
        rmdir(path.c_str());
    }
};

// The build ran the builder once to make the embedded bytes; a second run
// must give the very same bytes.
TEST(PictureBuilder, RendersTheSameBytesAgain) {
    const ResourceBytes embedded = find_resource("#112", "RAW");
    ASSERT_NE(nullptr, embedded.data);
    TempDir dir;
    ASSERT_FALSE(dir.path.empty());
    write_text(dir.path + "/scene.txt", read_text(std::string(recipe) + "/scene.txt"));
    write_text(dir.path + "/name_line.txt", read_text(std::string(recipe) + "/name_line.txt"));
    ASSERT_EQ(0, run_builder(dir.path, dir.path + "/out.raw"))
        << read_text(dir.path + "/builder.log");
    const std::string again = read_text(dir.path + "/out.raw");
    ASSERT_EQ(embedded.size, again.size());
    EXPECT_EQ(0, std::memcmp(embedded.data, again.data(), again.size()));
}

// A broken recipe fails the build with a message and leaves no picture behind.
TEST(PictureBuilder, RefusesABrokenRecipe) {
    const std::string scene = read_text(std::string(recipe) + "/scene.txt");
    const std::string name = read_text(std::string(recipe) + "/name_line.txt");
    ASSERT_FALSE(scene.empty());
    ASSERT_FALSE(name.empty());
    struct Case {
        const char* what;
        std::string scene, name;
        const char* message;
    };
    const Case cases[] = {
        {"unknown word in the scene", scene + "\nteapot 1 2 3\n", name, "unknown word"},
        {"number missing in the scene", scene + "\nsphere 0 1 2\n", name, "a number is missing"},
        {"setting missing from the scene", "lens 0.6\n", name, "missing setting"},
        {"sphere without size", scene + "\nsphere 0 1 2 0 0.9 0.5\n", name,
         "radius must be above 0"},
        {"name pushed out of the strip", scene, name + "\nleft -6\n", "leaves the strip"},
        {"letter without a glyph", scene, name + "\ntext \"Quorvel 2003\"\n", "no glyph for 3"},
        {"path outside a glyph", scene, "path 0 1 1 2 2\n" + name, "a path outside a glyph"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TempDir dir;
        ASSERT_FALSE(dir.path.empty());
        write_text(dir.path + "/scene.txt", c.scene);
        write_text(dir.path + "/name_line.txt", c.name);
        EXPECT_EQ(1, run_builder(dir.path, dir.path + "/out.raw"));
        EXPECT_NE(std::string::npos, read_text(dir.path + "/builder.log").find(c.message));
        EXPECT_FALSE(exists(dir.path + "/out.raw"));
        EXPECT_FALSE(exists(dir.path + "/out.raw.partial"));
    }
}

}  // namespace
