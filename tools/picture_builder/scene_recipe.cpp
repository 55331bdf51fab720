// Reading assets/picture/scene.txt into a SceneRecipe.
#include <cstdio>
#include <cstring>

#include "recipe_reader.h"
#include "scene.h"

namespace {

struct Field {
    const char* name;
    double* values;
    int count;
};

}  // namespace

// Parses the file as a free sequence of words, each followed by its numbers. "sphere" and "flare"
// may appear any number of times up to their caps, and each one appends an entry. Any other word
// must name a setting. A repeated setting keeps its last values. All settings are required.
bool read_scene_recipe(const char* path, SceneRecipe* recipe) {
    *recipe = SceneRecipe{};
    // Reset to zero first, so sphere_count and flare_count start at 0 and the seen check below can
    // trust them.
    SceneRecipe& s = *recipe;
    // Vec3 settings are written as three values starting at x, which relies on x, y and z lying
    // next to each other in Vec3.
    const Field fields[] = {
        {"eye", &s.eye.x, 3},
        {"target", &s.target.x, 3},
        {"lens", &s.lens, 1},
        {"samples", &s.samples, 1},
        {"sun", &s.sun.x, 3},
        {"sun_disc", s.sun_disc, 2},
        {"sun_halo", s.sun_halo, 3},
        {"sun_light", &s.sun_light, 1},
        {"shadow_blur", &s.shadow_blur, 1},
        {"ambient", &s.ambient, 1},
        {"sky", s.sky, 3},
        {"mountains", s.mountains, 3},
        {"clouds", s.clouds, 5},
        {"floor_tiles", s.floor_tiles, 4},
        {"floor_gloss", s.floor_gloss, 3},
        {"fog", &s.fog, 1},
        {"exposure", &s.exposure, 1},
        {"shade_box", s.shade_box, 5},
        {"vignette", &s.vignette, 1},
        {"bottom_fade", s.bottom_fade, 3},
    };
    constexpr int field_count = sizeof fields / sizeof fields[0];
    // One flag per entry of fields, set when its word is read, so a setting that never appears is
    // reported by name.
    bool seen[field_count] = {};

    RecipeReader reader;
    if (!recipe_open(&reader, path)) return false;
    char word[recipe_word_max];
    // The loop also ends as soon as reader.failed is set, for example by recipe_error, so the
    // first error stops the parse.
    while (!reader.failed && recipe_word(&reader, word)) {
        if (std::strcmp(word, "sphere") == 0) {
            // The check comes before the increment, so at most max_spheres (16) are stored. The
            // seventeenth is refused rather than written past the array.
            if (s.sphere_count == max_spheres) {
                recipe_error(&reader, "too many spheres", "");
                break;
            }
            // Six numbers follow "sphere" in this order: centre x, y, z, radius, mirror, paint.
            Sphere& sp = s.spheres[s.sphere_count++];
            sp.centre.x = recipe_number(&reader);
            sp.centre.y = recipe_number(&reader);
            sp.centre.z = recipe_number(&reader);
            sp.radius = recipe_number(&reader);
            sp.mirror = recipe_number(&reader);
            sp.paint = recipe_number(&reader);
            continue;
        }
        if (std::strcmp(word, "flare") == 0) {
            if (s.flare_count == max_flares) {
                recipe_error(&reader, "too many flares", "");
                break;
            }
            // Three numbers follow "flare": along, radius, strength.
            Flare& f = s.flares[s.flare_count++];
            f.along = recipe_number(&reader);
            f.radius = recipe_number(&reader);
            f.strength = recipe_number(&reader);
            continue;
        }
        int i = 0;
        while (i < field_count && std::strcmp(word, fields[i].name) != 0) ++i;
        if (i == field_count) {
            recipe_error(&reader, "unknown word", word);
            break;
        }
        // Reads exactly count numbers. For example, "clouds" takes five: height, scale, cover,
        // darkness, rim.
        for (int k = 0; k < fields[i].count; ++k) fields[i].values[k] = recipe_number(&reader);
        seen[i] = true;
    }
    // Runs only while nothing has failed, so at most one message is printed, naming the first
    // missing setting in table order.
    for (int i = 0; i < field_count && !reader.failed; ++i) {
        if (!seen[i]) recipe_error(&reader, "missing setting", fields[i].name);
    }
    // Values that would divide by zero or leave the ray tracer without a
    // direction are refused here rather than turned into NaN greys.
    if (!reader.failed && (s.samples < 1 || s.samples > 16))
        recipe_error(&reader, "samples must be 1..16", "");
    // Written as !(x > 0) so that a NaN lens is refused as well.
    if (!reader.failed && !(s.lens > 0.0)) recipe_error(&reader, "lens must be above 0", "");
    if (!reader.failed && !(s.floor_tiles[0] >= 0.001))
        recipe_error(&reader, "tile size must be 0.001 or more", "");
    // A zero sun vector would make normalize below divide by zero.
    if (!reader.failed && !(dot(s.sun, s.sun) > 0.0))
        recipe_error(&reader, "the sun needs a direction", "");
    if (!reader.failed && !(dot(s.target - s.eye, s.target - s.eye) > 0.0)) {
        recipe_error(&reader, "the eye must not stand on its target", "");
    }
    for (int i = 0; i < s.sphere_count && !reader.failed; ++i) {
        if (!(s.spheres[i].radius > 0.0))
            recipe_error(&reader, "a sphere radius must be above 0", "");
    }
    if (reader.failed) return false;
    // Normalised only after every check has passed, so the length here is above 0.
    s.sun = normalize(s.sun);
    return true;
}
