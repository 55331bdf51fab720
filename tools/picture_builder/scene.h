#pragma once
// The ray-traced title scene: chrome spheres on a glossy checkered floor under
// a low sun and a banded evening sky. Its numbers come from
// assets/picture/scene.txt.
#include <cstdint>

#include "vec.h"

constexpr int picture_width = 640;
constexpr int picture_height = 480;
constexpr int max_spheres = 16;
constexpr int max_flares = 8;

struct Sphere {
    Vec3 centre;
    double radius;
    double mirror;  // share of the colour that is reflection (1 = pure chrome)
    double paint;   // brightness of the matte remainder
};

// One ghost of the camera's lens flare: a soft disc on the line from the sun
// through the picture's centre.
struct Flare {
    double along;     // 0 at the sun, 1 at the centre, 2 mirrored across it
    double radius;    // in pixels
    double strength;  // brightness added at its middle
};

struct SceneRecipe {
    Vec3 eye, target;
    double lens;         // half-width of the image plane at distance 1
    double samples;      // supersamples per pixel along each axis
    Vec3 sun;            // direction towards the sun (normalised when read)
    double sun_disc[2];  // angular radius, brightness
    double sun_halo[3];  // broad, medium and tight glow strengths
    double sun_light;    // direct light on surfaces
    double shadow_blur;  // how far the shadow rays spread (soft edges)
    double ambient;
    double sky[3];          // zenith, horizon, haze above the horizon
    double mountains[3];    // ridge height (as dir.y), pattern scale, share of sky light left
    double clouds[5];       // height, scale, cover, darkness, sun rim brightness
    double floor_tiles[4];  // tile size, light tile, dark tile, grain
    double floor_gloss[3];  // reflection at normal incidence, at grazing incidence; blur
    double fog;             // distance at which the floor is half hidden
    double exposure;
    double shade_box[5];  // darkening around the name strip: left, top, right, bottom, reach
    double vignette;
    double bottom_fade[3];  // row where it starts, row where it ends, brightness left
    Sphere spheres[max_spheres];
    int sphere_count;
    Flare flares[max_flares];
    int flare_count;
};

// Reads the recipe; false (with a message on stderr) when it is malformed.
bool read_scene_recipe(const char* path, SceneRecipe* recipe);

// Renders the whole scene as grey bytes, 640 per row, top row first.
void render_scene(const SceneRecipe& recipe, uint8_t* grey);
