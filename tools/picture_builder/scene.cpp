// A small Whitted-style ray tracer: exact sphere and plane intersections,
// mirror reflections, soft shadows from a jittered sun, fog towards the
// horizon, and a supersampled average per pixel. Single-threaded and free of
// libm transcendentals, so the bytes are the same everywhere.
#include <cmath>

#include "noise.h"
#include "scene.h"

namespace {

constexpr double no_hit = 1e30;
constexpr double epsilon = 1e-7;
constexpr int max_depth = 5;
constexpr double floor_reach = 1e4;

const SceneRecipe* scene;
Vec3 sample_light;      // the sun direction of the current sample, jittered for soft shadows
double sample_tilt[2];  // the floor normal's tilt for the current sample (sideways, forwards)

struct Hit {
    double t;
    int what;  // sphere index, or one of the two values below
};
constexpr int hit_floor = -1;
constexpr int hit_sky = -2;

double sphere_distance(const Sphere& s, Vec3 origin, Vec3 dir) {
    const Vec3 oc = origin - s.centre;
    const double b = dot(oc, dir);
    const double c = dot(oc, oc) - s.radius * s.radius;
    const double disc = b * b - c;
    if (disc <= 0.0) return no_hit;
    const double root = std::sqrt(disc);
    double t = -b - root;
    if (t <= epsilon) t = -b + root;
    return t > epsilon ? t : no_hit;
}

Hit nearest_hit(Vec3 origin, Vec3 dir) {
    Hit hit{no_hit, hit_sky};
    for (int i = 0; i < scene->sphere_count; ++i) {
        const double t = sphere_distance(scene->spheres[i], origin, dir);
        if (t < hit.t) hit = Hit{t, i};
    }
    // Beyond floor_reach the fog has hidden the floor completely; leaving it
    // out there also keeps every coordinate the noise sees in integer range.
    if (dir.y < 0.0) {
        const double t = -origin.y / dir.y;
        if (t > epsilon && t < hit.t && t < floor_reach) hit = Hit{t, hit_floor};
    }
    return hit;
}

bool in_shadow(Vec3 point) {
    for (int i = 0; i < scene->sphere_count; ++i) {
        if (sphere_distance(scene->spheres[i], point, sample_light) < no_hit) return true;
    }
    return false;
}

// The heading of dir around the vertical axis as a number that grows
// steadily from 0 (looking back, -z) through 2 (straight ahead, +z) to 4 (back
// again): the sum of two sides of the right triangle instead of an arctangent.
double diamond_heading(Vec3 dir) {
    const double x = dir.x;
    const double z = dir.z;
    const double ax = x < 0.0 ? -x : x;
    const double az = z < 0.0 ? -z : z;
    if (ax + az == 0.0) return 0.0;
    if (z <= 0.0 && x <= 0.0) return ax / (ax + az);       // back to left
    if (z > 0.0 && x <= 0.0) return 1.0 + az / (ax + az);  // left to ahead
    if (z > 0.0) return 2.0 + ax / (ax + az);              // ahead to right
    return 3.0 + az / (ax + az);                           // right to back
}

double sky(Vec3 dir, bool with_mountains) {
    const double y = dir.y > 0.0 ? dir.y : 0.0;
    const double zenith = scene->sky[0];
    const double horizon = scene->sky[1];
    // Light gathers in a band along the horizon; higher up the sky darkens.
    double value = mix(zenith, horizon, pow2n(1.0 - y, 3)) + scene->sky[2] * pow2n(1.0 - y, 5);

    const double c = dot(dir, scene->sun);
    const double facing = c > 0.0 ? c : 0.0;
    const double glow = scene->sun_halo[0] * pow2n(facing, 3) +
                        scene->sun_halo[1] * pow2n(facing, 6) +
                        scene->sun_halo[2] * pow2n(facing, 10);
    value += glow;
    // A far mountain range all round the horizon: its ridge height follows the
    // heading, and the haze lets only a share of the sky's light through its
    // flanks.
    if (with_mountains) {
        const double heading = diamond_heading(dir) * scene->mountains[1];
        const double ridge = scene->mountains[0] * (0.2 + 0.8 * fractal_noise(heading, 0.37, 6));
        if (dir.y < ridge) {
            // Their feet vanish into the haze over the horizon.
            const double foot = smoothstep(0.0, 0.6 * ridge, dir.y);
            return value * mix(1.0, scene->mountains[2], foot);
        }
    }

    // The disc, behind the mountains and the clouds. 1 - cos(angle) is about
    // angle^2 / 2 for the small angles that matter.
    const double radius = scene->sun_disc[0];
    const double off = 1.0 - c;
    const double edge = radius * radius * 0.5;
    if (off < edge) value += scene->sun_disc[1] * smoothstep(edge, edge * 0.7, off);

    // Flat cloud banks on a ceiling at height clouds[0], stretched sideways so
    // they read as evening stratus; dark against the glow, lit at the rim.
    if (dir.y > 0.004) {
        const double reach = scene->clouds[0] / (dir.y > 0.03 ? dir.y : 0.03);
        const double u = dir.x * reach * scene->clouds[1];
        const double v = dir.z * reach * scene->clouds[1];
        const double n = fractal_noise(u * 0.4, v * 1.8, 6);
        const double density = smoothstep(scene->clouds[2], scene->clouds[2] + 0.22, n) *
                               smoothstep(0.004, 0.08, dir.y);
        const double rim =
            scene->clouds[4] * glow * smoothstep(scene->clouds[2] + 0.2, scene->clouds[2], n);
        const double body = value * (1.0 - scene->clouds[3]) + rim;
        value = mix(value, body, density);
    }
    return value;
}

double trace(Vec3 origin, Vec3 dir, int depth);

double floor_colour(Vec3 dir, Vec3 point, double distance, int depth) {
    const double tile = scene->floor_tiles[0];
    const long long cell = static_cast<long long>(std::floor(point.x / tile)) +
                           static_cast<long long>(std::floor(point.z / tile));
    double base = (cell & 1) ? scene->floor_tiles[1] : scene->floor_tiles[2];
    base *= 1.0 - scene->floor_tiles[3] * (fractal_noise(point.x * 3.0, point.z * 3.0, 3) - 0.5);
    const double direct =
        in_shadow(point) ? 0.0 : scene->sun_light * (sample_light.y > 0.0 ? sample_light.y : 0.0);
    const double lit = base * (scene->ambient + direct);

    const double grazing = 1.0 + dir.y;  // 1 - cos(incidence) with the normal (0, 1, 0)
    const double g2 = grazing * grazing;
    const double fresnel = mix(scene->floor_gloss[0], scene->floor_gloss[1], g2 * g2 * grazing);
    // A slightly uneven, polished floor: each sub-sample sees the reflection
    // through a normal tilted by its own fixed offset, mostly towards the
    // viewer, so reflections smear into vertical streaks as on wet stone.
    const Vec3 normal = normalize(Vec3{sample_tilt[0] * 0.3, 1.0, sample_tilt[1]});
    Vec3 mirrored = reflect(dir, normal);
    if (mirrored.y <= 0.0) mirrored = Vec3{dir.x, -dir.y, dir.z};
    const double reflected =
        depth < max_depth ? trace(point, mirrored, depth + 1) : sky(mirrored, true);
    const double colour = mix(lit, reflected, fresnel);

    // Fog towards the sky just above the horizon in the same heading.
    const double d2 = distance * distance;
    const double fog = d2 / (d2 + scene->fog * scene->fog);
    const Vec3 heading{dir.x, 0.0, dir.z};
    const Vec3 level = dot(heading, heading) > 0.0 ? normalize(heading) : Vec3{0.0, 0.0, 1.0};
    return mix(colour, sky(level, false), fog);
}

double sphere_colour(const Sphere& s, Vec3 dir, Vec3 point, int depth) {
    const Vec3 normal = (point - s.centre) * (1.0 / s.radius);
    const Vec3 mirrored = reflect(dir, normal);
    const double reflected =
        depth < max_depth ? trace(point, mirrored, depth + 1) : sky(mirrored, true);
    const double facing = dot(normal, sample_light);
    const double direct = facing > 0.0 && !in_shadow(point) ? scene->sun_light * facing : 0.0;
    const double matte = s.paint * (scene->ambient + direct);
    return mix(matte, reflected, s.mirror);
}

double trace(Vec3 origin, Vec3 dir, int depth) {
    const Hit hit = nearest_hit(origin, dir);
    if (hit.what == hit_sky) return sky(dir, true);
    const Vec3 point = origin + dir * hit.t;
    if (hit.what == hit_floor) return floor_colour(dir, point, hit.t, depth);
    return sphere_colour(scene->spheres[hit.what], dir, point, depth);
}

// How much light survives the darkening around the name strip, the vignette
// and the fade at the bottom, for the pixel centre (x, y).
double frame_shading(double x, double y) {
    const double* box = scene->shade_box;
    const double dx = x < box[0] ? box[0] - x : (x > box[2] ? x - box[2] : 0.0);
    const double dy = y < box[1] ? box[1] - y : (y > box[3] ? y - box[3] : 0.0);
    const double near_box = smoothstep(0.0, box[4], std::sqrt(dx * dx + dy * dy));
    const double cx = (x - 320.0) / 320.0;
    const double cy = (y - 240.0) / 320.0;
    const double vignette = 1.0 - scene->vignette * (cx * cx + cy * cy);
    const double bottom = mix(1.0, scene->bottom_fade[2],
                              smoothstep(scene->bottom_fade[0], scene->bottom_fade[1], y));
    return near_box * vignette * bottom;
}

// The lens flare's light at pixel centre (x, y), for a sun seen at (sun_x, sun_y).
double flare_light(double x, double y, double sun_x, double sun_y) {
    double light = 0.0;
    for (int k = 0; k < scene->flare_count; ++k) {
        const Flare& f = scene->flares[k];
        const double cx = sun_x + (picture_width / 2.0 - sun_x) * f.along;
        const double cy = sun_y + (picture_height / 2.0 - sun_y) * f.along;
        const double dx = x - cx;
        const double dy = y - cy;
        const double d = std::sqrt(dx * dx + dy * dy);
        // A disc with a soft rim that is a little brighter than its middle.
        const double disc = smoothstep(f.radius, f.radius * 0.85, d);
        const double rim = smoothstep(f.radius * 0.7, f.radius * 0.95, d);
        light += f.strength * disc * (0.6 + 0.4 * rim);
    }
    return light;
}

}  // namespace

void render_scene(const SceneRecipe& recipe, uint8_t* grey) {
    scene = &recipe;
    const Vec3 forward = normalize(recipe.target - recipe.eye);
    const Vec3 right = normalize(cross(Vec3{0.0, 1.0, 0.0}, forward));
    const Vec3 up = cross(forward, right);
    const Vec3 sun_side = normalize(cross(Vec3{0.0, 1.0, 0.0}, recipe.sun));
    const Vec3 sun_up = cross(recipe.sun, sun_side);
    const int n = static_cast<int>(recipe.samples);
    const double scale = recipe.lens / (picture_width / 2.0);
    // Where the sun sits on the picture (it may lie outside it).
    const double sun_depth = dot(recipe.sun, forward);
    const double sun_x = picture_width / 2.0 + dot(recipe.sun, right) / sun_depth / scale;
    const double sun_y = picture_height / 2.0 - dot(recipe.sun, up) / sun_depth / scale;

    for (int y = 0; y < picture_height; ++y) {
        for (int x = 0; x < picture_width; ++x) {
            double sum = 0.0;
            for (int j = 0; j < n; ++j) {
                for (int i = 0; i < n; ++i) {
                    // Each sub-sample sees the sun from a slightly different
                    // point of its disc: the average gives soft shadow edges.
                    const uint32_t h = lattice_hash(i + 101, j + 37);
                    const double jx = ((h & 0xFFFF) / 65535.0 - 0.5) * recipe.shadow_blur;
                    const double jy = ((h >> 16) / 65535.0 - 0.5) * recipe.shadow_blur;
                    sample_light = normalize(recipe.sun + sun_side * jx + sun_up * jy);
                    const uint32_t g = lattice_hash(j + 59, i + 211);
                    sample_tilt[0] = ((g & 0xFFFF) / 65535.0 - 0.5) * recipe.floor_gloss[2];
                    sample_tilt[1] = ((g >> 16) / 65535.0 - 0.5) * recipe.floor_gloss[2];
                    const double sx = x + (i + 0.5) / n - picture_width / 2.0;
                    const double sy = picture_height / 2.0 - (y + (j + 0.5) / n);
                    const Vec3 dir = normalize(forward + right * (sx * scale) + up * (sy * scale));
                    sum += clamp01(trace(recipe.eye, dir, 0) * recipe.exposure);
                }
            }
            const double flare =
                sun_depth > 0.0 ? flare_light(x + 0.5, y + 0.5, sun_x, sun_y) : 0.0;
            const double linear = (sum / (n * n) + flare) * frame_shading(x + 0.5, y + 0.5);
            // A mild display curve (power 3/4) lifts the shadows a little,
            // where the colouring (dark blue-grey at 0) has the least room.
            const double level = clamp01(linear);
            const double shown = std::sqrt(level * std::sqrt(level));
            grey[y * picture_width + x] = static_cast<uint8_t>(std::floor(shown * 255.0 + 0.5));
        }
    }
}
